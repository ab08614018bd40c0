// No exception leaves an export; running out of memory has a result code of its own.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "export_barrier.h"

namespace {

TEST(ExportBarrier, TurnsEveryExceptionIntoAResultCode) {
    EXPECT_EQ(ExportBarrier([] { return DD_ERR_BAD_HANDLE; }), DD_ERR_BAD_HANDLE);
    EXPECT_EQ(ExportBarrier([]() -> std::int32_t { throw std::bad_alloc(); }), DD_ERR_MEMORY);
    EXPECT_EQ(ExportBarrier([]() -> std::int32_t { throw std::length_error("vector"); }), DD_ERR_IO);
    EXPECT_EQ(ExportBarrier([]() -> std::int32_t { throw 1; }), DD_ERR_IO);
}

} // namespace
