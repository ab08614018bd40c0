#pragma once

// Counters of the Build rows: the system area's size, and the process's peak
// resident memory once the builds of that row are done.
constexpr const char* kImageBytesCounter = "image_bytes";
constexpr const char* kPeakRssCounter = "peak_rss_bytes";

// CalcParameters and Build for one representative card of each builder and
// type, smallest first, so that the peak memory of each Build row covers the
// rows above it.
void RegisterLayoutBenchmarks();
