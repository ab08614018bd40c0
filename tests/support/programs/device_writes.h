#pragma once

#include <string>
#include <vector>

// The machine's log lines by which a program wrote to, locked or dismounted a
// device of the given drives or disks, opened one for writing or sent it an
// SD command that writes: a drive's volume by its letter or by its volume
// name (the machine's own for the letter, as scenario_parser.h gives it), a
// disk by its physical drive number.
std::vector<std::string> WritesReaching(const std::vector<std::string>& log, const std::string& letters,
                                        const std::vector<unsigned>& disks);
