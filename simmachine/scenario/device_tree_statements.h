#pragma once

#include "scenario.h"
#include "scenario_line.h"

// A drive statement about the device tree (see scenario_parser.h): what holds
// the drive, and the IDs, properties and relations of its nodes. False when
// the line is none of them or does not read as one.
bool ParseDeviceTreeStatement(const ScenarioLine& line, DriveDescription& drive);
