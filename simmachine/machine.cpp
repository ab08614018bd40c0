#include "machine.h"

#include "file_disk.h"
#include "replacements.h"
#include "scenario_parser.h"
#include "sparse_disk.h"

namespace {

std::unique_ptr<DiskStore> MakeStore(const DiskSpec& spec) {
    if (spec.imagePath.empty())
        return std::make_unique<SparseDisk>(spec.sectors);
    return FileDisk::Open(spec.imagePath);
}

} // namespace

Machine& TheMachine() {
    static Machine machine;
    return machine;
}

int Machine::Load(const std::string& text) {
    Scenario scenario;
    if (const int line = ParseScenario(text, scenario))
        return line;
    std::map<unsigned, std::unique_ptr<SimDisk>> disks;
    for (const auto& [number, spec] : scenario.disks) {
        std::unique_ptr<DiskStore> store = MakeStore(spec);
        if (!store || (spec.reportedSectors && *spec.reportedSectors < store->Sectors()))
            return spec.line;
        const std::uint64_t reported = spec.reportedSectors.value_or(store->Sectors());
        disks[number] =
            std::make_unique<SimDisk>(std::move(store), reported, spec.writeProtected, spec.pullAfterWrites);
    }
    m_faults = FaultPlan(scenario.failures);
    m_hub = HubScript(scenario.results);
    m_disks = std::move(disks);
    m_scenario = std::move(scenario);
    m_log.Clear();
    m_handles.MarkAllStale();
    m_allocations.clear();
    return 0;
}

const DriveSpec* Machine::Drive(wchar_t letter) const {
    const auto found = m_scenario.drives.find(letter);
    return found == m_scenario.drives.end() ? nullptr : &found->second;
}

SimDisk* Machine::Disk(unsigned number) {
    const auto found = m_disks.find(number);
    return found == m_disks.end() ? nullptr : found->second.get();
}

SimDisk* Machine::DiskOf(wchar_t letter) {
    const DriveSpec* drive = Drive(letter);
    return drive ? Disk(drive->disk) : nullptr;
}

bool Machine::IsDiskHeld(unsigned disk) const {
    for (const auto& [letter, drive] : m_scenario.drives)
        if (drive.disk == disk && drive.held)
            return true;
    return false;
}

std::uint8_t Machine::BiosUnit(wchar_t letter) const {
    const DriveSpec* drive = Drive(letter);
    if (!drive)
        return 0;
    return drive->biosUnit ? *drive->biosUnit : static_cast<std::uint8_t>(0x80 + drive->disk - 1);
}

wchar_t Machine::DriveOfBiosUnit(std::uint8_t unit) const {
    for (const auto& [letter, drive] : m_scenario.drives)
        if (BiosUnit(letter) == unit)
            return letter;
    return 0;
}

DWORD Machine::Install(HMODULE module) {
    if (!module || module == m_hubModule)
        return ERROR_INVALID_PARAMETER;
    for (const auto& patch : m_patches)
        if (patch->Module() == module)
            return NO_ERROR;
    m_patches.push_back(std::make_unique<ImportPatch>(module, Replacements()));
    return NO_ERROR;
}

DWORD Machine::FlushDisks() {
    DWORD result = NO_ERROR;
    for (auto& [number, disk] : m_disks) {
        const DWORD error = disk->Store().Flush();
        if (result == NO_ERROR)
            result = error;
    }
    return result;
}
