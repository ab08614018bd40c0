#include "vwin32_device.h"

#include <cstring>

#include "text.h"
#include "vwin32.h"

static_assert(sizeof(void*) == 4, "vwin32 passes 32-bit pointers in its registers");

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

constexpr DWORD kCarry = 1;

using DosCall = WORD (*)(Machine& machine, const DiocRegisters& registers);

WORD GetDriveMap(Machine& machine, const DiocRegisters& registers) {
    const DWORD drive = registers.ebx & 0xFF; // 1 is A:
    const wchar_t letter = static_cast<wchar_t>(L'A' + drive - 1);
    if (drive == 0 || drive > 26 || !machine.Drive(letter))
        return kDosInvalidDrive;
    auto* map = reinterpret_cast<DriveMapInfo*>(registers.edx);
    if (!map || map->allocationLength < sizeof *map)
        return kDosInvalidData;
    map->infoLength = sizeof *map;
    map->flags = 0;
    map->biosUnit = machine.BiosUnit(letter);
    map->associatedDriveMap = 1u << (drive - 1);
    map->partitionStart = 0;
    return 0;
}

// BL holds the BIOS unit, BH the lock level.
WORD LockPhysicalVolume(Machine& machine, const DiocRegisters& registers) {
    const wchar_t letter = machine.DriveOfBiosUnit(static_cast<std::uint8_t>(registers.ebx));
    if (!letter)
        return kDosInvalidDrive;
    return machine.Drive(letter)->held ? kDosAccessDenied : 0;
}

WORD UnlockPhysicalVolume(Machine& machine, const DiocRegisters& registers) {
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
    {kGetDriveMapInfo, Request::kVwin32DriveMap, GetDriveMap, 0, false},
    {kLockPhysicalVolume, Request::kVwin32Lock, LockPhysicalVolume, 4, true},
    {kUnlockPhysicalVolume, Request::kVwin32Unlock, UnlockPhysicalVolume, 4, true},
};

const DosIoctl* FindDosIoctl(const DiocRegisters& registers) {
    if ((registers.eax & 0xFFFF) != kDosGenericIoctl)
        return nullptr;
    for (const DosIoctl& ioctl : kDosIoctls)
        if ((registers.ecx & 0xFFFF) == ioctl.minor)
            return &ioctl;
    return nullptr;
}

std::string Describe(const DiocRegisters& registers, const DosIoctl* ioctl) {
    std::string line = "DeviceIoControl vwin32 ax=" + Hex(registers.eax & 0xFFFF, 4) +
                       " cx=" + Hex(registers.ecx & 0xFFFF, 4) +
                       " bx=" + Hex(registers.ebx & 0xFFFF, ioctl ? ioctl->bxDigits : 0);
    if (!ioctl || ioctl->dxIsValue)
        line += " dx=" + Hex(registers.edx);
    return line;
}

WORD RunDosIoctl(Machine& machine, const DeviceHandle& device, const DosIoctl* ioctl,
                 const DiocRegisters& registers) {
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
    if (code != kVwin32DosIoctl || !in || !out || inSize < sizeof(DiocRegisters) ||
        outSize < sizeof(DiocRegisters)) {
        machine.Log().Add("DeviceIoControl vwin32 " + Hex(code), false);
        return code != kVwin32DosIoctl ? ERROR_INVALID_FUNCTION : ERROR_INVALID_PARAMETER;
    }
    DiocRegisters registers;
    std::memcpy(&registers, in, sizeof registers);
    const DosIoctl* ioctl = FindDosIoctl(registers);
    const std::string line = Describe(registers, ioctl);
    const WORD failure = RunDosIoctl(machine, device, ioctl, registers);
    if (failure) {
        registers.flags |= kCarry;
        registers.eax = (registers.eax & 0xFFFF0000) | failure;
    } else {
        registers.flags &= ~kCarry;
    }
    std::memcpy(out, &registers, sizeof registers);
    returned = sizeof registers;
    machine.Log().Add(line, failure == 0);
    return NO_ERROR;
}
