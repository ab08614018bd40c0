#pragma once

#include <memory>
#include <string>

#include "disk_store.h"
#include "unique_handle.h"

// A disk backed by an existing image file; every transfer goes to the file.
class FileDisk : public DiskStore {
public:
    // Null when the path is not a plain image file: a regular file whose size
    // is a whole number of sectors, at most 2^32-1 of them.
    static std::unique_ptr<FileDisk> Open(const std::wstring& path);

    std::uint32_t Sectors() const override { return m_sectors; }
    DWORD Read(std::uint32_t first, std::uint32_t count, std::uint8_t* out) override;
    DWORD Write(std::uint32_t first, std::uint32_t count, const std::uint8_t* in) override;
    DWORD SaveTo(HANDLE file) override;
    DWORD Flush() override;

private:
    FileDisk(UniqueHandle file, std::uint32_t sectors) : m_file(std::move(file)), m_sectors(sectors) {}

    UniqueHandle m_file;
    std::uint32_t m_sectors;
};
