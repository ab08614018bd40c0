// One timed pass of a full format under Wine for tools/run-bench, on the
// simulated machine installed into this program with the image as the disk
// behind drive E:, so that the writes take the path they take in Cardwell.exe:
// the format run on the NT drive object, or the plain loop of the same writes
// (0xFF chunks of 64 sectors from sector 0, each positioned and written with
// SetFilePointer and WriteFile on the physical drive, from one page-aligned
// buffer).
//
//   wine_format_pass core|plain IMAGE
//
// IMAGE is a Windows path (Z:\...). Prints "seconds=S peak_bytes=B".
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "create_drive.h"
#include "format_drive.h"
#include "pass_report.h"
#include "sd_device_manager.h"
#include "sector.h"
#include "sim_client.h"
#include "text.h"
#include "unique_handle.h"
#include "virtual_buffer.h"

namespace {

constexpr int kDriveE = 5;
constexpr std::uint32_t kSerial = 0x1234ABCD;

void FormatCore() {
    SDDeviceManager manager;
    const std::unique_ptr<SDDrive> drive = CreateDrive(manager, kDriveE);
    if (!drive || drive->Lock() != 0)
        throw std::runtime_error("drive E: cannot be made or locked");
    FixedSerial serial(kSerial);
    FormatDrive(*drive, true, nullptr, &serial);
    drive->Unlock();
}

void PlainLoop(std::uint32_t sectors) {
    const UniqueHandle disk(::CreateFileW(L"\\\\.\\PhysicalDrive1", GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_NO_BUFFERING, nullptr));
    if (!disk.IsValid())
        throw std::runtime_error("the physical drive does not open");
    VirtualBuffer fill;
    fill.Reset(kFormatChunkSectors * kSectorBytes);
    if (!fill)
        throw std::runtime_error("no memory for the fill buffer");
    std::memset(fill.Get(), 0xFF, fill.Size());
    for (std::uint64_t p = 0; p < sectors; p += kFormatChunkSectors) {
        const DWORD bytes = static_cast<DWORD>(std::min<std::uint64_t>(sectors - p, kFormatChunkSectors) * kSectorBytes);
        LONG high = static_cast<LONG>((p * kSectorBytes) >> 32);
        DWORD done = 0;
        if (::SetFilePointer(disk.Get(), static_cast<LONG>(p * kSectorBytes), &high, FILE_BEGIN) ==
                INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR)
            throw std::runtime_error("SetFilePointer failed");
        if (!::WriteFile(disk.Get(), fill.Get(), bytes, &done, nullptr) || done != bytes)
            throw std::runtime_error("WriteFile failed");
    }
}

std::uint32_t ImageSectors(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        throw std::runtime_error("the image cannot be read");
    return static_cast<std::uint32_t>(((std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow) / kSectorBytes);
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "core" && mode != "plain") {
        std::fprintf(stderr, "usage: wine_format_pass core|plain IMAGE\n");
        return 2;
    }
    try {
        const std::uint32_t sectors = ImageSectors(Widen(argv[2]));
        SimMachine machine;
        machine.Load("system nt 10 0 19045\ndisk 1 file " + std::string(argv[2]) + "\ndrive E disk 1\nlog none\n");
        const double start = Now();
        if (mode == "core")
            FormatCore();
        else
            PlainLoop(sectors);
        return PrintPass(Now() - start, ::GetCurrentProcess()) ? 0 : 1;
    } catch (const ErrorObject& e) {
        std::fprintf(stderr, "wine_format_pass: format error at location %d\n", e.Location());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wine_format_pass: %s\n", e.what());
    }
    return 1;
}
