#pragma once

#include "scenario.h"
#include "scenario_line.h"

// A disk statement about the SD bus (see scenario_parser.h): what its driver
// writes into its answers' headers, or the registers and data of its card. False when the line is none of them
// or does not read as one.
bool ParseSdStatement(const ScenarioLine& line, DiskDescription& disk);
