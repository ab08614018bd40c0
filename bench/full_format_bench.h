#pragma once

class ScratchImage;

// Counters of the full-format row: both throughputs, and the one over the other.
constexpr const char* kFormatDriveRateCounter = "formatdrive_bytes_per_second";
constexpr const char* kPlainLoopRateCounter = "plain_loop_bytes_per_second";
constexpr const char* kRatioCounter = "formatdrive_over_plain_loop";

// A full FormatDrive onto the image beside a plain loop that writes the same
// 0xFF chunks over the same file; image must outlive the benchmark run.
void RegisterFullFormatBenchmark(ScratchImage& image);
