#include "full_format_bench.h"

#include <fcntl.h>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "bench_card.h"
#include "chunk_fill.h"
#include "format_drive.h"
#include "image_file.h"
#include "medium_drive.h"
#include "scratch_image.h"
#include "unique_fd.h"

namespace {

// The format run as the dialog starts it, on a locked image drive.
class FormatDriveWriter {
public:
    explicit FormatDriveWriter(const ScratchImage& image)
        : m_file(image.Path(), ImageAccess::kWrite), m_drive(m_file, MakeBenchCard(image.Sectors())),
          m_serial(kBenchSerial) {
        if (m_drive.Lock() != 0)
            throw std::system_error(EBUSY, std::generic_category(), "lock image");
    }

    void WriteCard() { FormatDrive(m_drive, true, nullptr, &m_serial); }

private:
    ImageFile m_file;
    MediumDrive m_drive;
    FixedSerial m_serial;
};

// The floor for the same writes: the fill buffer, chunk by chunk, straight to pwrite.
class PlainLoopWriter {
public:
    explicit PlainLoopWriter(const ScratchImage& image)
        : m_file(::open(image.Path().c_str(), O_RDWR | O_CLOEXEC)),
          m_fill(kFormatChunkSectors * kSectorBytes, 0xFF),
          m_sectors(image.Sectors()) {
        if (!m_file.IsValid())
            throw std::system_error(errno, std::generic_category(), "open image");
    }

    void WriteCard() { FillWithChunk(m_file.Get(), m_fill.data(), m_sectors); }

private:
    UniqueFd m_file;
    std::vector<std::uint8_t> m_fill;
    std::uint32_t m_sectors;
};

// Every pass starts after an untimed fsync, with all pages of the fully
// written file cached and clean: what is timed is the writes into the page
// cache, not the device's write-back.
template <typename Writer>
double TimedPass(const ScratchImage& image, Writer& writer) {
    image.Flush();
    const auto start = std::chrono::steady_clock::now();
    writer.WriteCard();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

benchmark::Counter Rate(double bytesPerSecond) {
    return benchmark::Counter(bytesPerSecond, benchmark::Counter::kDefaults,
                              benchmark::Counter::kIs1024);
}

// One iteration is one pass of each, over the same file; the order flips each
// iteration, so that neither always runs second, and drift hits both alike.
void BenchFullFormat(benchmark::State& state, ScratchImage& image) {
    double formatSeconds = 0;
    double plainSeconds = 0;
    try {
        image.Prepare();
        FormatDriveWriter format(image);
        PlainLoopWriter plain(image);
        bool formatFirst = true;
        for (auto _ : state) {
            double f = 0;
            double p = 0;
            if (formatFirst) {
                f = TimedPass(image, format);
                p = TimedPass(image, plain);
            } else {
                p = TimedPass(image, plain);
                f = TimedPass(image, format);
            }
            formatFirst = !formatFirst;
            formatSeconds += f;
            plainSeconds += p;
            state.SetIterationTime(f + p);
        }
    } catch (const ErrorObject& e) {
        state.SkipWithError(("format error at location " + std::to_string(e.Location())).c_str());
        return;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const double bytes = double(state.iterations()) * image.Sectors() * kSectorBytes;
    state.counters[kFormatDriveRateCounter] = Rate(bytes / formatSeconds);
    state.counters[kPlainLoopRateCounter] = Rate(bytes / plainSeconds);
    state.counters[kRatioCounter] = plainSeconds / formatSeconds;
    state.counters["sectors"] = image.Sectors();
}

} // namespace

void RegisterFullFormatBenchmark(ScratchImage& image) {
    // About ten pairs of passes at the default size: enough to steady the ratio.
    benchmark::RegisterBenchmark("FullFormat/FormatDriveVsPlainLoop", BenchFullFormat, std::ref(image))
        ->UseManualTime()
        ->MinTime(1.5)
        ->Unit(benchmark::kMillisecond);
}
