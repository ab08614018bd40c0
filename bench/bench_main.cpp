#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "full_format_bench.h"
#include "layout_bench.h"
#include "scratch_image.h"
#include "summary_reporter.h"

namespace {

// Size of the full-format image, in MiB; 256 MiB keeps the run short.
constexpr const char* kImageSizeVariable = "SDFORMAT_BENCH_IMAGE_MIB";
constexpr unsigned long kDefaultImageMiB = 256;
constexpr std::uint32_t kSectorsPerMiB = 2048;
// The largest image whose sector count still fits the card's 32 bits.
constexpr unsigned long kMaxImageMiB = UINT32_MAX / kSectorsPerMiB;

// False, with a message, when the variable is set but is no size in range.
bool ImageSectorsFromEnvironment(std::uint32_t& sectors) {
    unsigned long mib = kDefaultImageMiB;
    const char* text = std::getenv(kImageSizeVariable);
    if (text && *text) {
        char* end = nullptr;
        errno = 0;
        mib = std::strtoul(text, &end, 10);
        if (errno != 0 || *end != '\0' || text[0] < '0' || text[0] > '9' || mib == 0 ||
            mib > kMaxImageMiB) {
            std::fprintf(stderr, "%s must be a whole number of MiB from 1 to %lu\n",
                         kImageSizeVariable, kMaxImageMiB);
            return false;
        }
    }
    sectors = static_cast<std::uint32_t>(mib * kSectorsPerMiB);
    return true;
}

benchmark::ConsoleReporter::OutputOptions ConsoleOptions() {
    return ::isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color
                                   : benchmark::ConsoleReporter::OO_None;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::uint32_t sectors = 0;
    if (!ImageSectorsFromEnvironment(sectors))
        return 1;

    ScratchImage image(sectors);
    RegisterLayoutBenchmarks();
    RegisterFullFormatBenchmark(image);

    SummaryReporter reporter(ConsoleOptions(), {{kImageBytesCounter, 0},
                                                {kPeakRssCounter, 0},
                                                {kFormatDriveRateCounter, 0},
                                                {kPlainLoopRateCounter, 0},
                                                {kRatioCounter, 3}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
