// The security commands: each export sends one SD command and carries its data
// between the caller's buffer and the card unchanged.
#include "cardlink_exports.h"
#include "export_barrier.h"
#include "export_checks.h"
#include "send_sd_command.h"

namespace {

// buffer holds CommandDataBytes(kind, count) bytes.
std::int32_t SecurityCommand(const SDCommandKind& kind, void* buffer, std::uint32_t count,
                             std::uint32_t argument, std::uint32_t handle) {
    CSDCtrl_DevIoCtrl* controller = nullptr;
    const std::int32_t result = OpenHandleFor(buffer, handle, controller);
    if (result != DD_SUCCESS)
        return result;
    return SendSDCommand(*controller, kind, buffer, static_cast<std::uint16_t>(count), argument);
}

} // namespace

std::int32_t __cdecl DDSecureRead(void* buffer, std::uint32_t count, std::uint32_t, std::uint32_t handle) {
    return ExportBarrier([&] { return SecurityCommand(kSecureRead, buffer, count, 0, handle); });
}

std::int32_t __cdecl DDSecureWrite(void* buffer, std::uint32_t count, std::uint32_t, std::uint32_t handle) {
    return ExportBarrier([&] { return SecurityCommand(kSecureWrite, buffer, count, 0, handle); });
}

std::int32_t __cdecl DDReadMKB(void* buffer, std::uint32_t count, std::uint32_t argumentByte,
                               std::uint32_t argumentWord, std::uint32_t handle) {
    return ExportBarrier([&] {
        const std::uint32_t argument =
            ReadMkbArgument(static_cast<std::uint16_t>(count), static_cast<std::uint8_t>(argumentByte),
                            static_cast<std::uint16_t>(argumentWord));
        return SecurityCommand(kReadMkb, buffer, count, argument, handle);
    });
}

std::int32_t __cdecl DDGetMID(void* buffer, std::uint32_t, std::uint32_t handle) {
    return ExportBarrier([&] { return SecurityCommand(kGetMid, buffer, 0, 0, handle); });
}

std::int32_t __cdecl DDSetChallenge(void* buffer, std::uint32_t handle) {
    return ExportBarrier([&] { return SecurityCommand(kSetChallenge, buffer, 0, 0, handle); });
}

std::int32_t __cdecl DDGetChallenge(void* buffer, std::uint32_t handle) {
    return ExportBarrier([&] { return SecurityCommand(kGetChallenge, buffer, 0, 0, handle); });
}

std::int32_t __cdecl DDSetResponse(void* buffer, std::uint32_t handle) {
    return ExportBarrier([&] { return SecurityCommand(kSetResponse, buffer, 0, 0, handle); });
}

std::int32_t __cdecl DDGetResponse(void* buffer, std::uint32_t handle) {
    return ExportBarrier([&] { return SecurityCommand(kGetResponse, buffer, 0, 0, handle); });
}
