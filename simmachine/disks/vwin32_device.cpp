#include "vwin32_device.h"

#include <cstdint>
#include <cstring>

#include "dos_ioctl.h"
#include "text.h"

namespace {

// MS-DOS error codes a refused call leaves in AX.
enum : WORD {
    kDosInvalidFunction = 0x01,
    kDosAccessDenied = 0x05,
    kDosInvalidHandle = 0x06,
    kDosInvalidData = 0x0D,
    kDosInvalidDrive = 0x0F,
    kDosGeneralFailure = 0x1F,
};

using DosCall = WORD (*)(Machine& machine, const DosRegisters& registers);

WORD GetDriveMap(Machine& machine, const DosRegisters& registers) {
    const DWORD drive = registers.ebx & 0xFF; // 1 is A:
    const wchar_t letter = static_cast<wchar_t>(L'A' + drive - 1);
    if (drive == 0 || drive > 26 || !machine.Drive(letter))
        return kDosInvalidDrive;
    // vwin32 passes 32-bit pointers in its registers: only 32-bit programs open it (file_calls.cpp).
    auto* map = reinterpret_cast<DriveMapAnswer*>(static_cast<std::uintptr_t>(registers.edx));
    if (!map || map->allocationLength < sizeof *map)
        return kDosInvalidData;
    map->infoLength = sizeof *map;
    map->flags = 0;
    map->biosUnit = machine.BiosUnit(letter);
    map->associatedDrives = 1u << (drive - 1);
    map->partitionStart = 0;
    return 0;
}

// BL holds the BIOS unit, BH the lock level.
WORD LockPhysicalVolume(Machine& machine, const DosRegisters& registers) {
    const wchar_t letter = machine.DriveOfBiosUnit(static_cast<std::uint8_t>(registers.ebx));
    if (!letter)
        return kDosInvalidDrive;
    return machine.Drive(letter)->held ? kDosAccessDenied : 0;
}

WORD UnlockPhysicalVolume(Machine& machine, const DosRegisters& registers) {
    return machine.DriveOfBiosUnit(static_cast<std::uint8_t>(registers.ebx)) ? 0 : kDosInvalidDrive;
}

struct DosIoctl {
    DWORD minor;
    Request request;
    DosCall call;
    int bxDigits;     // BX as a word (level and unit) or as a plain number
    bool dxIsValue;   // DX carries a value rather than a pointer
};

constexpr DosIoctl kDosIoctls[] = {
    {kMinorGetDriveMap, Request::kVwin32DriveMap, GetDriveMap, 0, false},
    {kMinorLockPhysical, Request::kVwin32Lock, LockPhysicalVolume, 4, true},
    {kMinorUnlockPhysical, Request::kVwin32Unlock, UnlockPhysicalVolume, 4, true},
};

const DosIoctl* FindDosIoctl(const DosRegisters& registers) {
    if ((registers.eax & 0xFFFF) != kGenericBlockIoctl)
        return nullptr;
    for (const DosIoctl& ioctl : kDosIoctls)
        if ((registers.ecx & 0xFFFF) == ioctl.minor)
            return &ioctl;
    return nullptr;
}

std::string Describe(const DosRegisters& registers, const DosIoctl* ioctl) {
    std::string line = "DeviceIoControl vwin32 ax=" + Hex(registers.eax & 0xFFFF, 4) +
                       " cx=" + Hex(registers.ecx & 0xFFFF, 4) +
                       " bx=" + Hex(registers.ebx & 0xFFFF, ioctl ? ioctl->bxDigits : 0);
    if (!ioctl || ioctl->dxIsValue)
        line += " dx=" + Hex(registers.edx);
    return line;
}

WORD RunDosIoctl(Machine& machine, const DeviceHandle& device, const DosIoctl* ioctl,
                 const DosRegisters& registers) {
    if (device.stale)
        return kDosInvalidHandle;
    if (!ioctl)
        return kDosInvalidFunction;
    if (machine.Faults().Fails(ioctl->request, Target::kVwin32))
        return kDosGeneralFailure;
    return ioctl->call(machine, registers);
}

} // namespace

DWORD Vwin32Control(Machine& machine, const DeviceHandle& device, DWORD code, const void* in, DWORD inSize,
                    void* out, DWORD outSize, DWORD& returned) {
    returned = 0;
    if (code != kDiocDosIoctl || !in || !out || inSize < sizeof(DosRegisters) ||
        outSize < sizeof(DosRegisters)) {
        machine.Log().Add("DeviceIoControl vwin32 " + Hex(code), false);
        return code != kDiocDosIoctl ? ERROR_INVALID_FUNCTION : ERROR_INVALID_PARAMETER;
    }
    DosRegisters registers;
    std::memcpy(&registers, in, sizeof registers);
    const DosIoctl* ioctl = FindDosIoctl(registers);
    const std::string line = Describe(registers, ioctl);
    const WORD failure = RunDosIoctl(machine, device, ioctl, registers);
    if (failure) {
        registers.flags |= kCarryFlag;
        registers.eax = (registers.eax & 0xFFFF0000) | failure;
    } else {
        registers.flags &= ~kCarryFlag;
    }
    std::memcpy(out, &registers, sizeof registers);
    returned = sizeof registers;
    machine.Log().Add(line, failure == 0);
    return NO_ERROR;
}
