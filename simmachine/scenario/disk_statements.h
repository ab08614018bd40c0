#pragma once

#include "scenario.h"
#include "scenario_line.h"

// A disk statement about the device (see scenario_parser.h): the bus its
// physical drive sits on, its removable-media flag and INQUIRY strings,
// whether a card is in the slot, whether it is a floppy drive. False when the
// line is none of them or does not read as one.
bool ParseDiskDeviceStatement(const ScenarioLine& line, DiskDescription& disk);
