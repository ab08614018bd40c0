#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "le_bytes.h"

// SD command records as a 32-bit caller lays them out, written byte by byte
// so that the tests hold their own view of the layout.

constexpr DWORD kSdCommandCode = 0x79E84; // IOCTL_SFFDISK_DEVICE_COMMAND
constexpr std::uint32_t kRecordBytes = 40;

struct SdDescriptor {
    std::uint8_t index;
    std::uint32_t commandClass, direction, transferType, response;
};

constexpr SdDescriptor kSendCsd{9, 0, 1, 1, 4};
constexpr SdDescriptor kSdStatus{13, 1, 1, 2, 2};
constexpr SdDescriptor kSendScr{51, 1, 1, 2, 2};
constexpr SdDescriptor kSecureRead{18, 1, 1, 4, 2};
constexpr SdDescriptor kSecureWrite{25, 1, 2, 4, 2};
constexpr SdDescriptor kReadMkb{43, 1, 1, 4, 2};
constexpr SdDescriptor kGetMid{44, 1, 1, 2, 2};
constexpr SdDescriptor kSetChallenge{45, 1, 2, 2, 2};
constexpr SdDescriptor kGetChallenge{46, 1, 1, 2, 2};
constexpr SdDescriptor kSetResponse{47, 1, 2, 2, 2};
constexpr SdDescriptor kGetResponse{48, 1, 1, 2, 2};

// The whole record for `bytes` data bytes, zero data.
inline std::vector<std::uint8_t> SdRecord(const SdDescriptor& d, std::uint32_t bytes, std::uint32_t argument = 0) {
    std::vector<std::uint8_t> r(kRecordBytes + bytes);
    PutLE16(&r[0], 20); // header size
    PutLE32(&r[4], 3);  // SFFDISK_DC_DEVICE_COMMAND
    PutLE16(&r[8], 20); // the descriptor's size
    PutLE32(&r[12], bytes);
    PutLE32(&r[16], argument);
    r[20] = d.index;
    PutLE32(&r[24], d.commandClass);
    PutLE32(&r[28], d.direction);
    PutLE32(&r[32], d.transferType);
    PutLE32(&r[36], d.response);
    return r;
}

// Sends a record to a device as the card library does, one buffer in and
// out; `outSize` other than the record's only to show a bad one. NO_ERROR
// or the request's error.
inline DWORD SendRecord(HANDLE device, std::vector<std::uint8_t>& record, DWORD& returned, DWORD outSize = 0) {
    const DWORD size = static_cast<DWORD>(record.size());
    returned = 0xFFFFFFFF;
    return ::DeviceIoControl(device, kSdCommandCode, record.data(), size, record.data(), outSize ? outSize : size,
                             &returned, nullptr)
               ? NO_ERROR
               : ::GetLastError();
}

// The data part of a record.
inline std::vector<std::uint8_t> RecordData(const std::vector<std::uint8_t>& record) {
    return std::vector<std::uint8_t>(record.begin() + kRecordBytes, record.end());
}
