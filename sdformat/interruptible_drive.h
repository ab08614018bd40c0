#pragma once

#include <cstdint>
#include <functional>

#include "sd_drive.h"

// Passes everything on to another drive, but before each write asks whether
// a stop signal has arrived and, if one has, throws Interrupted instead.
class InterruptibleDrive : public SDDrive {
public:
    // stopSignal answers the signal that asked to stop, or 0.
    InterruptibleDrive(SDDrive& drive, std::function<int()> stopSignal);

    int IsNotReady() override;
    int Lock() override;
    void Unlock() override;
    void ReadSectors(void* buffer, std::uint32_t firstSector, std::uint32_t count) override;
    void WriteSectors(const void* buffer, std::uint32_t firstSector, std::uint32_t count) override;

private:
    SDDrive& m_drive;
    std::function<int()> m_stopSignal;
};
