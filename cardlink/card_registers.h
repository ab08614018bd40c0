#pragma once

#include <cstdint>

#include "card_identity.h"
#include "sd_control.h"

// Reads the card's CSD register and then the size of its protected area from
// its SD status, through an open controller. A card whose CSD structure is
// neither 1.0 nor 2.0 is refused with DD_ERR_IO before its status is asked.
std::int32_t ReadCardRegisters(ISDControl& control, CsdFields& csd, std::uint32_t& protectedAreaSize);
