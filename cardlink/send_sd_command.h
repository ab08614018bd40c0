#pragma once

#include <cstdint>

#include "sd_commands.h"
#include "sd_control.h"

// Sends one command through an open controller with the caller's data
// (CommandDataBytes of it) and its argument, in a record that lives only for
// the command. DD_ERR_MEMORY when no record can be had, else Execute's answer.
std::int32_t SendSDCommand(ISDControl& control, const SDCommandKind& kind, void* data,
                           std::uint16_t blockCount = 0, std::uint32_t argument = 0);
