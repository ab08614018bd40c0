#pragma once

#include <cstddef>
#include <cstdint>

// What marks a disk as one that holds an SD card, in what the device tree and
// the card say about it.

// A compatible-ID list of an SD card disk: "SD\CLASS_STORAGE" first, or
// "USBSTOR\SD" anywhere; both ignoring case. Nothing at or beyond the bound is read.
bool HasSdCompatibleId(const wchar_t* compatibleIds, std::size_t bound);

// A disk's device instance ID that names an SD/MMC reader ("SD/MMC" or
// "SD#MMC", matching case).
bool HasSdMmcMarker(const wchar_t* deviceId);

// The card's answer to SEND_CSD (its 16 data bytes) carries a CSD structure
// of version 1.0 or 2.0.
bool IsKnownCsdStructure(const std::uint8_t* csd);
