#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "dd_results.h"
#include "sd_control.h"

// A controller whose driver completes every command but the refused ones and
// fills in the data the test gives for a command index; it keeps what it was
// sent, the device bytes as the driver would read them.
class RecordingControl : public ISDControl {
public:
    std::map<std::uint8_t, std::vector<std::uint8_t>> cardData;
    std::set<std::uint8_t> refused;
    std::vector<std::vector<std::uint8_t>> sent;

    std::int32_t Execute(SDCommand& command) override {
        const SDDataTransfer transfer = command.Transfer();
        command.LoadCallerData(transfer);
        const std::uint8_t* device = static_cast<const std::uint8_t*>(command.DeviceBuffer());
        sent.emplace_back(device, device + transfer.DeviceBytes());
        const std::uint8_t index = command.device.descriptor.commandIndex;
        if (refused.count(index))
            return DD_ERR_IO;
        const auto data = cardData.find(index);
        if (data != cardData.end())
            std::memcpy(command.Data(), data->second.data(), data->second.size());
        command.StoreCallerData(transfer);
        return DD_SUCCESS;
    }
    // The commands never open or close the controller they are sent through.
    bool Open(const DriveVolume&) override { return false; }
    bool Close() override { return false; }

    std::vector<std::uint8_t> SentIndexes() const {
        std::vector<std::uint8_t> indexes;
        for (const std::vector<std::uint8_t>& bytes : sent)
            indexes.push_back(bytes[offsetof(SDDeviceCommand, descriptor)]); // the descriptor's first byte
        return indexes;
    }
};
