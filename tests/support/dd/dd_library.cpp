#include "dd_library.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "cdecl_call.h"
#include "text.h"

DDLibrary::DDLibrary(const std::wstring& path) {
    // By its full path: a bare name would let the search order pick another copy.
    m_module.Reset(::LoadLibraryW(path.c_str()));
    if (!m_module)
        throw std::runtime_error(Narrow(path.c_str()) + " does not load: error " + std::to_string(::GetLastError()));
}

std::int32_t DDLibrary::Call(const char* name, const std::vector<std::uint32_t>& args) const {
    void* function = reinterpret_cast<void*>(::GetProcAddress(m_module.Get(), name));
    EXPECT_NE(function, nullptr) << name;
    if (!function)
        return -1;
    std::uint32_t popped = 0xFFFFFFFF;
    const std::int32_t result =
        CallCountingPops(function, args.data(), static_cast<std::uint32_t>(args.size()), &popped);
    EXPECT_EQ(popped, 0u) << name << " took its own arguments off the stack";
    return result;
}
