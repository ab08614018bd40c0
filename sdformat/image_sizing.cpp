#include "image_sizing.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli_error.h"
#include "image_sector.h"
#include "unique_fd.h"

namespace {

constexpr int kOpenFlags = O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
constexpr mode_t kNewFileMode = 0666;

CliError SystemFailure(const std::string& path, const char* what) {
    return Failure(path + ": " + what + ": " + std::strerror(errno));
}

} // namespace

void SizeImage(const std::string& path, std::uint32_t sectors) {
    // O_EXCL first tells whether this run made the file, and so may remove it.
    UniqueFd file(::open(path.c_str(), kOpenFlags | O_CREAT | O_EXCL, kNewFileMode));
    const bool created = file.IsValid();
    const char* action = "cannot create";
    if (!created && errno == EEXIST) {
        file.Reset(::open(path.c_str(), kOpenFlags));
        action = "cannot open";
    }
    if (!file.IsValid())
        throw SystemFailure(path, action);

    struct stat st;
    if (::fstat(file.Get(), &st) != 0)
        throw SystemFailure(path, "cannot query");
    if (!S_ISREG(st.st_mode))
        throw Failure(path + ": not a regular file");
    if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0)
        throw Failure(path + ": image is locked by another formatter");
    if (::ftruncate(file.Get(), static_cast<off_t>(sectors) * kImageSectorBytes) != 0) {
        const CliError error = SystemFailure(path, "cannot resize");
        if (created)
            ::unlink(path.c_str());
        throw error;
    }
}
