#include "fake_system.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

void WriteText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream file(path);
    file << text << '\n';
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

void AppendLine(const std::string& path, const std::string& line) {
    std::ofstream file(path, std::ios::app);
    file << line << '\n';
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

// As mountinfo and swaps write a blank in a name.
std::string Escaped(const std::string& name) {
    std::string text;
    for (const char c : name)
        text += c == ' ' ? std::string("\\040") : std::string(1, c);
    return text;
}

} // namespace

FakeSystem::FakeSystem() : m_sys(m_dir.File("sys")), m_proc(m_dir.File("proc")) {
    for (const char* folder : {"dev/block", "class/block", "bus/mmc", "devices"})
        fs::create_directories(SysPath(folder));
    WriteText(ProcPath("self/mountinfo"), "22 1 0:21 / /proc rw,relatime - proc proc rw");
    WriteText(ProcPath("swaps"), "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority");
}

SystemRoots FakeSystem::Roots() const {
    return {m_sys, m_proc};
}

void FakeSystem::AddDisk(const FakeDisk& disk) {
    std::string entry = SysPath("devices/virtual/block/" + disk.name);
    if (disk.mmc) {
        // The card's own device, on the mmc bus, with the disk below it.
        const std::string card = SysPath("devices/platform/sdhci/mmc_host/host-" + disk.name + "/card");
        fs::create_directories(card);
        WriteText(card + "/type", disk.mmc->type);
        if (!disk.mmc->csd.empty())
            WriteText(card + "/csd", disk.mmc->csd);
        if (!disk.mmc->ssr.empty())
            WriteText(card + "/ssr", disk.mmc->ssr);
        fs::create_directory_symlink(SysPath("bus/mmc"), card + "/subsystem");
        entry = card + "/block/" + disk.name;
        fs::create_directories(entry);
        fs::create_directory_symlink(card, entry + "/device");
    }
    WriteText(entry + "/size", std::to_string(disk.sectors));
    WriteText(entry + "/queue/logical_block_size", std::to_string(disk.logicalSectorBytes));
    WriteText(entry + "/removable", disk.removable ? "1" : "0");
    WriteText(entry + "/ro", disk.readOnly ? "1" : "0");
    fs::create_directories(entry + "/holders");
    if (disk.familyFolder)
        fs::create_directories(entry + "/" + disk.familyFolder);
    Link(entry, disk.name, disk.device);
}

void FakeSystem::AddPartition(const std::string& disk, const std::string& name, const std::string& device,
                              int number) {
    const std::string entry = EntryOf(disk) + "/" + name;
    WriteText(entry + "/partition", std::to_string(number));
    fs::create_directories(entry + "/holders");
    Link(entry, name, device);
}

void FakeSystem::AddHolder(const std::string& entry, const std::string& holder) {
    fs::create_directories(EntryOf(entry) + "/holders/" + holder);
}

void FakeSystem::AddSlave(const std::string& entry, const std::string& slave) {
    fs::create_directories(EntryOf(entry) + "/slaves/" + slave);
}

void FakeSystem::Mount(const std::string& device, const std::string& mountPoint, const std::string& source) {
    AppendLine(ProcPath("self/mountinfo"), std::to_string(m_nextMountId++) + " 1 " + device + " / " +
                                               Escaped(mountPoint) + " rw,relatime shared:1 - ext4 " +
                                               Escaped(source) + " rw");
}

void FakeSystem::Swap(const std::string& path) {
    AppendLine(ProcPath("swaps"), Escaped(path) + "\tpartition\t1048572\t\t0\t\t-2");
}

std::string FakeSystem::EntryOf(const std::string& name) const {
    return fs::canonical(SysPath("class/block/" + name)).string();
}

void FakeSystem::Link(const std::string& entry, const std::string& name, const std::string& device) {
    WriteText(entry + "/dev", device);
    fs::create_directory_symlink(entry, SysPath("dev/block/" + device));
    fs::create_directory_symlink(entry, SysPath("class/block/" + name));
}
