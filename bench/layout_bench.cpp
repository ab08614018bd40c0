#include "layout_bench.h"

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bench_card.h"
#include "build_sd_format.h"
#include "format_drive.h"
#include "system_area_stream.h"

namespace {

enum class Builder { Fat16, Fat32 };

struct LayoutCase {
    const char* type;
    std::uint32_t totalSectors;
    std::uint32_t protectedSectors;
    Builder builder;
    std::uint32_t fatBits; // what CalcParameters must choose, so the row measures what it says
};

constexpr LayoutCase kLayoutCases[] = {
    {"FAT12", 30000, 0, Builder::Fat16, 12},
    {"FAT16", 3862528, 40000, Builder::Fat16, 16},
    {"FAT32", 4153345, 0, Builder::Fat32, 32},    // 16 KiB clusters: the search, then the direct layout
    {"FAT32", 7744512, 0, Builder::Fat32, 32},
    {"FAT32", 66945024, 0, Builder::Fat32, 32},   // the largest card the dialog accepts
    {"FAT32", 4294967295u, 0, Builder::Fat32, 32}, // the largest 32-bit count: a ~512 MiB image
};

std::unique_ptr<BuildSDFormat> MakeBuilder(const LayoutCase& c, const SDCardInfo& card,
                                           VolumeSerialSource* serial) {
    if (c.builder == Builder::Fat16)
        return std::make_unique<BuildSDFormatFAT16>(card, serial);
    return std::make_unique<BuildSDFormatFAT32>(card, serial);
}

std::string RowName(const char* what, const LayoutCase& c) {
    return std::string(what) + "/" + c.type + "/" + std::to_string(c.totalSectors);
}

// ru_maxrss is in KiB on Linux.
double PeakResidentBytes() {
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    return static_cast<double>(usage.ru_maxrss) * 1024;
}

// False, with the row skipped, when the builder chose another FAT type.
bool CheckType(benchmark::State& state, const LayoutCase& c, const BuildSDFormat& builder) {
    if (builder.GetLayout().fatBits == c.fatBits)
        return true;
    state.SkipWithError(("builder chose FAT" + std::to_string(builder.GetLayout().fatBits)).c_str());
    return false;
}

void BenchCalcParameters(benchmark::State& state, const LayoutCase& c) {
    const SDCardInfo card = MakeBenchCard(c.totalSectors, c.protectedSectors);
    FixedSerial serial(kBenchSerial);
    const std::unique_ptr<BuildSDFormat> builder = MakeBuilder(c, card, &serial);
    for (auto _ : state) {
        builder->CalcParameters();
        benchmark::DoNotOptimize(builder->GetLayout());
    }
    CheckType(state, c, *builder);
}

// Each pass makes a fresh builder, as Build renders only once, and hands
// the whole system area out chunk by chunk, as a format run writes it.
void BenchBuild(benchmark::State& state, const LayoutCase& c) {
    const SDCardInfo card = MakeBenchCard(c.totalSectors, c.protectedSectors);
    FixedSerial serial(kBenchSerial);
    std::size_t imageBytes = 0;
    for (auto _ : state) {
        const std::unique_ptr<BuildSDFormat> builder = MakeBuilder(c, card, &serial);
        builder->Build();
        const std::uint32_t n = builder->GetLayout().ImageSectors();
        SystemAreaStream area(*builder, kFormatChunkSectors);
        for (std::uint32_t p = 0; p < n; p += kFormatChunkSectors)
            benchmark::DoNotOptimize(area.Sectors(p, std::min(n - p, kFormatChunkSectors)));
        imageBytes = std::size_t(n) * builder->GetSS();
        if (!CheckType(state, c, *builder))
            break;
    }
    state.counters[kImageBytesCounter] = benchmark::Counter(static_cast<double>(imageBytes),
                                                            benchmark::Counter::kDefaults,
                                                            benchmark::Counter::kIs1024);
    state.counters[kPeakRssCounter] = benchmark::Counter(PeakResidentBytes(),
                                                         benchmark::Counter::kDefaults,
                                                         benchmark::Counter::kIs1024);
}

} // namespace

void RegisterLayoutBenchmarks() {
    for (const LayoutCase& c : kLayoutCases)
        benchmark::RegisterBenchmark(RowName("CalcParameters", c).c_str(), BenchCalcParameters, c);
    for (const LayoutCase& c : kLayoutCases)
        benchmark::RegisterBenchmark(RowName("Build", c).c_str(), BenchBuild, c)
            ->Unit(benchmark::kMicrosecond);
}
