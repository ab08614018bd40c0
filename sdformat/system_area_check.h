#pragma once

#include <cstdint>
#include <string>

#include "format_plan.h"
#include "sd_drive.h"

// Reads the system area back from the drive and compares it, sector by
// sector, with the system area the format run wrote for this plan and serial.
// Throws a CliError naming the first sector that differs, and ErrorObject
// for a read the drive refuses.
void VerifySystemArea(SDDrive& drive, const FormatPlan& plan, std::uint32_t serial, const std::string& path);
