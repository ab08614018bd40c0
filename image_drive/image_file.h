#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "card_medium.h"
#include "unique_fd.h"

// How an image file is opened.
enum class ImageAccess {
    kLook,          // read only and unlocked, for a run that changes nothing
    kWrite,         // read and write, locked
    kWriteOrCreate, // the same, made first if it is missing
};

// One card image file, opened once. A file opened for writing holds the
// formatters' exclusive lock until the object goes, so that its size and
// contents are read and changed by one formatter at a time. Every failure
// throws MediumError.
class ImageFile : public CardMedium {
public:
    // Refuses anything but a regular file, a file another formatter has
    // locked, and a path that no longer names the file once it is locked.
    ImageFile(const std::string& path, ImageAccess access);
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    const std::string& Path() const { return m_path; }
    // True when this object made the file.
    bool Created() const { return m_created; }
    // Held once locked; a file opened only to look at is not.
    bool IsHeld() const override { return m_locked; }

    std::uint64_t Size() const;
    void Resize(std::uint64_t bytes);
    // Moves every byte asked for or throws, naming the sector the transfer
    // stopped in; reading past the end of the file is a failure.
    void Read(std::uint64_t offset, void* buffer, std::size_t bytes) const override;
    void Write(std::uint64_t offset, const void* buffer, std::size_t bytes) override;
    // Makes what was written durable.
    void Flush();
    // Unlinks the path if it still names this file: undoes the creation of a
    // file whose run failed.
    void Remove() noexcept;

private:
    bool PathNamesThisFile() const;

    std::string m_path;
    UniqueFd m_file;
    bool m_created = false;
    bool m_locked = false;
};
