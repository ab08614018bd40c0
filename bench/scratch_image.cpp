#include "scratch_image.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "bench_card.h"
#include "chunk_fill.h"
#include "format_drive.h"

namespace {

[[noreturn]] void ThrowErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

std::string TempRoot() {
    const char* root = std::getenv("TMPDIR");
    return root && *root ? root : "/tmp";
}

} // namespace

ScratchImage::~ScratchImage() {
    m_file.Reset();
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    if (!m_folder.empty())
        ::rmdir(m_folder.c_str());
}

void ScratchImage::Prepare() {
    if (m_file.IsValid())
        return;
    if (m_folder.empty()) {
        std::string folder = TempRoot() + "/sdformat-bench-XXXXXX";
        if (!::mkdtemp(folder.data()))
            ThrowErrno("mkdtemp");
        m_folder = std::move(folder);
    }
    const std::string path = m_folder + "/card.img";
    UniqueFd file(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!file.IsValid())
        ThrowErrno("open");
    const std::vector<std::uint8_t> zeros(kFormatChunkSectors * kSectorBytes, 0);
    try {
        FillWithChunk(file.Get(), zeros.data(), m_sectors);
    } catch (...) {
        // Removed, so that a later call starts afresh.
        ::unlink(path.c_str());
        throw;
    }
    m_path = path;
    m_file = std::move(file);
    Flush();
}

void ScratchImage::Flush() const {
    if (::fsync(m_file.Get()) != 0)
        ThrowErrno("fsync");
}
