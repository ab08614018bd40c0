// One timed pass over a card image for tools/run-bench: a full format as
// sdformat runs it (the format run on the image drive), or the plain loop of
// the same writes (0xFF chunks of 64 sectors from sector 0, with pwrite). The
// driver flushes the image before each pass, so that a pass times its writes
// into the page cache and not the device's write-back.
//
//   format_pass core|plain IMAGE
//
// Prints "seconds=S" on success; exit status 1 with a message otherwise.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "bench_card.h"
#include "chunk_fill.h"
#include "format_drive.h"
#include "image_file.h"
#include "medium_drive.h"
#include "unique_fd.h"

namespace {

void FormatCore(const std::string& path) {
    ImageFile file(path, ImageAccess::kWrite);
    MediumDrive drive(file, MakeBenchCard(static_cast<std::uint32_t>(file.Size() / kSectorBytes)));
    if (drive.Lock() != 0)
        throw std::runtime_error("the image cannot be locked");
    FixedSerial serial(kBenchSerial);
    FormatDrive(drive, true, nullptr, &serial);
}

void PlainLoop(const std::string& path) {
    const UniqueFd file(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (!file.IsValid())
        throw std::system_error(errno, std::generic_category(), "open " + path);
    const off_t bytes = ::lseek(file.Get(), 0, SEEK_END);
    if (bytes < 0)
        throw std::system_error(errno, std::generic_category(), "size of " + path);
    const std::vector<std::uint8_t> fill(kFormatChunkSectors * kSectorBytes, 0xFF);
    FillWithChunk(file.Get(), fill.data(), static_cast<std::uint32_t>(bytes / kSectorBytes));
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "core" && mode != "plain") {
        std::fprintf(stderr, "usage: format_pass core|plain IMAGE\n");
        return 2;
    }
    try {
        const auto start = std::chrono::steady_clock::now();
        if (mode == "core")
            FormatCore(argv[2]);
        else
            PlainLoop(argv[2]);
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        std::printf("seconds=%.6f\n", seconds.count());
        return 0;
    } catch (const ErrorObject& e) {
        std::fprintf(stderr, "format_pass: format error at location %d\n", e.Location());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "format_pass: %s\n", e.what());
    }
    return 1;
}
