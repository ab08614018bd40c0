#pragma once

#include <cstdint>
#include <optional>

#include "volume_serial.h"

// Passes on another source's serials and keeps the last one drawn, so that
// the run can tell which serial the volume got.
class RecordingSerial : public VolumeSerialSource {
public:
    explicit RecordingSerial(VolumeSerialSource& source) : m_source(source) {}

    std::uint32_t NextSerial() override {
        m_last = m_source.NextSerial();
        return *m_last;
    }

    std::optional<std::uint32_t> Last() const { return m_last; }

private:
    VolumeSerialSource& m_source;
    std::optional<std::uint32_t> m_last;
};
