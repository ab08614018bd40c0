#pragma once

#include "volume_identity.h"

// Asks the system for the volume mounted in a drive ('E' for E:\), with no
// system dialog for a missing or unreadable medium. False when the system
// cannot tell.
bool QueryMountedVolume(wchar_t driveLetter, VolumeIdentity& volume);
