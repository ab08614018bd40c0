#pragma once

#include <cstdint>

// Pushes count 32-bit arguments, the last first, calls fn and stores how many
// bytes of them fn took off the stack itself: 0 for a cdecl function, all of
// them for a stdcall one. The stack is restored either way.
extern "C" std::int32_t CallCountingPops(void* fn, const std::uint32_t* args, std::uint32_t count,
                                         std::uint32_t* popped);
