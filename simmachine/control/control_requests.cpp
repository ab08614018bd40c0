#include "control_requests.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "control_protocol.h"
#include "device_broadcast.h"
#include "machine.h"
#include "scenario_line.h"
#include "text.h"

namespace {

// How long a broadcast waits for each window: one that takes longer hangs.
constexpr DWORD kBroadcastLimitMs = 60000;

// The statement lines of a request, comments and blanks left out.
std::vector<ScenarioLine> StatementsOf(const std::string& request) {
    std::vector<ScenarioLine> statements;
    std::istringstream lines(request);
    for (std::string raw; std::getline(lines, raw);) {
        ScenarioLine line(raw);
        if (!line.Empty())
            statements.push_back(std::move(line));
    }
    return statements;
}

void LogControl(const ScenarioLine& line) {
    Record("Control " + line.From(0));
}

// The header of a volume or port broadcast, in storage of the right size.
bool BuildHeader(const ScenarioLine& line, std::vector<DWORD>& storage) {
    if (line[2] == control::kVolume) {
        DEV_BROADCAST_VOLUME volume = {};
        volume.dbcv_size = sizeof volume;
        volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
        for (const char letter : line[3]) {
            if (!std::isalpha(static_cast<unsigned char>(letter)))
                return false;
            volume.dbcv_unitmask |= 1u << (std::toupper(static_cast<unsigned char>(letter)) - 'A');
        }
        storage.resize((sizeof volume + sizeof(DWORD) - 1) / sizeof(DWORD));
        std::memcpy(storage.data(), &volume, sizeof volume);
        return true;
    }
    if (line[2] != control::kPort)
        return false;
    const std::wstring name = Widen(line[3]);
    const std::size_t size = offsetof(DEV_BROADCAST_PORT_W, dbcp_name) + (name.size() + 1) * sizeof(wchar_t);
    storage.assign((size + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
    auto* port = reinterpret_cast<DEV_BROADCAST_PORT_W*>(storage.data());
    port->dbcp_size = static_cast<DWORD>(size);
    port->dbcp_devicetype = DBT_DEVTYP_PORT;
    std::memcpy(port->dbcp_name, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    return true;
}

std::string Broadcast(const ScenarioLine& line) {
    const bool arrival = line.Is(1, control::kArrival);
    std::vector<DWORD> header;
    if (line.Size() != 4 || (!arrival && !line.Is(1, control::kRemoval)) || !BuildHeader(line, header))
        return control::ErrorReply("not a broadcast: " + line.From(0));
    LogControl(line);
    std::vector<WindowAnswer> answers;
    const DWORD error = BroadcastDeviceChange(arrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                                              *reinterpret_cast<const DEV_BROADCAST_HDR*>(header.data()),
                                              kBroadcastLimitMs, answers);
    if (error != NO_ERROR)
        return control::ErrorReply("the program's windows cannot be listed, error " + std::to_string(error));
    std::string body;
    for (const WindowAnswer& answer : answers)
        body += Hex(reinterpret_cast<ULONG_PTR>(answer.window), 8) + " " +
                (answer.answered ? Hex(static_cast<ULONG_PTR>(answer.result)) : std::string(control::kNoAnswer)) +
                "\n";
    return control::OkReply(body);
}

// The hold on the disk a request names, or null with the reply that says why.
std::shared_ptr<WriteHold> HoldOf(const std::string& word, std::string& refusal) {
    unsigned disk = 0;
    std::shared_ptr<WriteHold> hold;
    if (ParseNumber(word, disk, kMaxDiskNumber))
        hold = WithMachine(std::shared_ptr<WriteHold>(), [&](Machine& machine) {
            const SimDisk* found = machine.Disk(disk);
            return found ? found->Hold() : nullptr;
        });
    if (!hold)
        refusal = control::ErrorReply("no write hold on disk " + word);
    return hold;
}

std::string WaitHeld(const ScenarioLine& line) {
    DWORD timeoutMs = 0;
    if (line.Size() != 3 || !ParseNumber(line[2], timeoutMs, kMaxHoldLimitMs))
        return control::ErrorReply("not a wait: " + line.From(0));
    std::string refusal;
    const std::shared_ptr<WriteHold> hold = HoldOf(line[1], refusal);
    if (!hold)
        return refusal;
    return control::OkReply(hold->AwaitHeld(timeoutMs) ? control::kHeld : control::kNotHeld);
}

std::string Release(const ScenarioLine& line) {
    if (line.Size() != 2)
        return control::ErrorReply("not a release: " + line.From(0));
    std::string refusal;
    const std::shared_ptr<WriteHold> hold = HoldOf(line[1], refusal);
    if (!hold)
        return refusal;
    LogControl(line);
    return hold->Release() ? control::OkReply() : control::ErrorReply("the held write cannot be woken");
}

std::string ReadLog(const ScenarioLine& line) {
    std::string text;
    if (line.Size() != 1 || !WithMachine(false, [&](Machine& machine) {
            text = machine.Log().Text();
            return true;
        }))
        return control::ErrorReply("the log cannot be read");
    return control::OkReply(text);
}

std::string ApplyStatements(const std::string& request, const std::vector<ScenarioLine>& statements) {
    const int bad = WithMachine(-1, [&](Machine& machine) {
        const int line = machine.Apply(request);
        if (line == 0)
            for (const ScenarioLine& statement : statements)
                machine.Log().Add("Control " + statement.From(0));
        return line;
    });
    if (bad < 0)
        return control::ErrorReply("out of memory");
    if (bad > 0) {
        std::istringstream lines(request);
        std::string text;
        for (int i = 0; i < bad; ++i)
            std::getline(lines, text);
        return control::ErrorReply("line " + std::to_string(bad) + " not understood: " + text);
    }
    return control::OkReply();
}

using Verb = std::string (*)(const ScenarioLine& line);

struct VerbEntry {
    const char* word;
    Verb answer;
};

constexpr VerbEntry kVerbs[] = {
    {control::kBroadcast, Broadcast},
    {control::kWaitHeld, WaitHeld},
    {control::kRelease, Release},
    {control::kReadLog, ReadLog},
};

} // namespace

std::string AnswerControlRequest(const std::string& request) {
    try {
        const std::vector<ScenarioLine> statements = StatementsOf(request);
        for (const VerbEntry& verb : kVerbs)
            if (!statements.empty() && statements.front()[0] == verb.word)
                return statements.size() == 1 ? verb.answer(statements.front())
                                              : control::ErrorReply(std::string(verb.word) + " stands alone");
        return ApplyStatements(request, statements);
    } catch (...) {
        return control::ErrorReply("out of memory");
    }
}
