#pragma once

#include <cstdint>
#include <string>

#include "unique_fd.h"

// An image file in a private temporary folder (under TMPDIR, else /tmp),
// written in full once, so that every later write lands on allocated blocks.
// The file and its folder are removed with the object.
class ScratchImage {
public:
    explicit ScratchImage(std::uint32_t sectors) : m_sectors(sectors) {}
    ScratchImage(const ScratchImage&) = delete;
    ScratchImage& operator=(const ScratchImage&) = delete;
    ~ScratchImage();

    // Makes the folder and the file on the first call only, so that a run
    // without the throughput benchmarks writes nothing. Throws std::system_error.
    void Prepare();
    // Writes back the file's dirty pages; its pages stay cached and clean.
    void Flush() const;

    const std::string& Path() const { return m_path; }
    std::uint32_t Sectors() const { return m_sectors; }

private:
    std::uint32_t m_sectors;
    std::string m_folder;
    std::string m_path;
    UniqueFd m_file;
};
