#include "machine.h"

#include <algorithm>
#include <cwchar>
#include <sstream>

#include "attachment.h"
#include "file_disk.h"
#include "replacements.h"
#include "scenario_parser.h"
#include "sparse_disk.h"
#include "text.h"

namespace {

using DiskMap = std::map<unsigned, std::unique_ptr<SimDisk>>;

// A drive's own volume GUID ends in its letter's code, so that it stays the same from run to run.
constexpr wchar_t kDriveGuidStem[] = L"{ca4d5e00-0000-4000-8000-0000000000";

// A disk as the scenario describes it, not yet configured; null when its image
// cannot be used or it would report less than it holds.
std::unique_ptr<SimDisk> BuildDisk(const DiskDescription& description) {
    std::unique_ptr<DiskStore> store;
    if (description.imagePath.empty())
        store = std::make_unique<SparseDisk>(description.sectors);
    else
        store = FileDisk::Open(description.imagePath);
    if (!store)
        return nullptr;
    auto disk = std::make_unique<SimDisk>(std::move(store));
    if (!disk->Accepts(description))
        return nullptr;
    return disk;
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
    DiskMap disks;
    for (const auto& [number, description] : scenario.disks) {
        disks[number] = BuildDisk(description);
        if (!disks[number])
            return description.line;
    }
    for (auto& [number, disk] : disks)
        disk->Configure(scenario.disks.at(number), IdentityOf(scenario, number));
    m_faults = FaultPlan(scenario.failures);
    m_hub = HubScript(scenario.results);
    // Writes the old disks still held go on.
    m_disks = std::move(disks);
    m_scenario = std::move(scenario);
    m_tree = DeviceTree(m_scenario);
    m_log.Clear();
    m_log.Keep(m_scenario.keepCalls);
    m_handles.ForEach([](DeviceHandle& device) { device.stale = true; });
    m_sets.ForEach([](DeviceInfoSet& set) { set.stale = true; });
    m_threads = ThreadRegistry();
    m_allocations.clear();
    return 0;
}

int Machine::Apply(const std::string& text) {
    Scenario next = m_scenario;
    DiskMap added;
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (ParseScenario(line, next) != 0)
            return number;
        // Each line's disks are checked before the next, so that a refusal names its line.
        for (const auto& [disk, description] : next.disks) {
            SimDisk* known = Disk(disk);
            if (!known && added.count(disk))
                known = added[disk].get();
            if (known ? !known->Accepts(description) : !(added[disk] = BuildDisk(description)))
                return number;
        }
    }
    for (auto& [disk, built] : added)
        m_disks[disk] = std::move(built);
    for (const auto& [disk, description] : next.disks)
        m_disks[disk]->Configure(description, IdentityOf(next, disk));
    for (std::size_t i = m_scenario.failures.size(); i < next.failures.size(); ++i)
        m_faults.Add(next.failures[i]);
    m_hub.Update(next.results);
    m_scenario = std::move(next);
    // The nodes' numbers may have moved: sets made before list none of them.
    m_tree = DeviceTree(m_scenario);
    m_sets.ForEach([](DeviceInfoSet& set) { set.stale = true; });
    return 0;
}

const DriveDescription* Machine::Drive(wchar_t letter) const {
    const auto found = m_scenario.drives.find(letter);
    return found == m_scenario.drives.end() ? nullptr : &found->second;
}

SimDisk* Machine::Disk(unsigned number) {
    const auto found = m_disks.find(number);
    return found == m_disks.end() ? nullptr : found->second.get();
}

SimDisk* Machine::DiskOf(wchar_t letter) {
    const DriveDescription* drive = Drive(letter);
    return drive ? Disk(drive->disk) : nullptr;
}

bool Machine::IsDiskHeld(unsigned disk) const {
    for (const auto& [letter, drive] : m_scenario.drives)
        if (drive.disk == disk && drive.held)
            return true;
    return false;
}

std::wstring Machine::VolumeGuid(wchar_t letter) const {
    const DriveDescription* drive = Drive(letter);
    if (drive && !drive->volumeGuid.empty())
        return drive->volumeGuid;
    wchar_t code[3];
    std::swprintf(code, 3, L"%02x", static_cast<unsigned>(letter));
    return kDriveGuidStem + std::wstring(code) + L"}";
}

wchar_t Machine::DriveOfVolume(std::wstring_view guid) const {
    for (const auto& [letter, drive] : m_scenario.drives)
        if (EqualsNoCase(VolumeGuid(letter), guid))
            return letter;
    return 0;
}

std::uint8_t Machine::BiosUnit(wchar_t letter) const {
    const DriveDescription* drive = Drive(letter);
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

bool Machine::CloseOwnHandle(HANDLE handle, std::string& name) {
    if (const DeviceHandle* device = m_handles.Find(handle)) {
        name = device->Name();
        return m_handles.Close(handle);
    }
    if (const SystemObject* object = m_objects.Find(handle)) {
        name = object->Name();
        return m_objects.Close(handle);
    }
    return false;
}

DWORD Machine::Install(HMODULE module, bool wholeProgram) {
    if (!module || module == m_ownModule)
        return ERROR_INVALID_PARAMETER;
    for (const auto& patch : m_patches)
        if (patch->Module() == module)
            return NO_ERROR;
    m_patches.push_back(std::make_unique<ImportPatch>(module, Replacements(wholeProgram)));
    return NO_ERROR;
}

void Machine::Uninstall(HMODULE module) {
    m_patches.erase(std::remove_if(m_patches.begin(), m_patches.end(),
                                   [module](const auto& patch) { return patch->Module() == module; }),
                    m_patches.end());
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

void PassWriteHold(const std::function<std::optional<unsigned>(Machine&)>& diskOf) {
    std::string name;
    const std::shared_ptr<WriteHold> hold = WithMachine(std::shared_ptr<WriteHold>(), [&](Machine& machine) {
        const std::optional<unsigned> number = diskOf(machine);
        SimDisk* disk = number ? machine.Disk(*number) : nullptr;
        std::shared_ptr<WriteHold> caught = disk ? disk->CatchWrite() : nullptr;
        if (caught) {
            name = "disk:" + std::to_string(*number);
            machine.Log().Add("HoldWrite " + name + " after=" + std::to_string(caught->Rule().after));
        }
        return caught;
    });
    if (!hold)
        return;
    const bool released = hold->AwaitRelease();
    Record("HoldWrite " + name + (released ? " released" : " gave up"));
}
