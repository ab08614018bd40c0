#pragma once

#include <memory>

#include "sd_drive.h"

class SDDeviceManager;

// A drive object of the variant for the running system, or null when the
// system is not supported. The caller owns it; the manager must outlive it.
std::unique_ptr<SDDrive> CreateDrive(SDDeviceManager& manager, int driveNumber);
