#include "running_machine.h"

#include <stdexcept>

#include "control_protocol.h"
#include "file_io.h"
#include "scenario_line.h"
#include "unique_handle.h"

namespace {

// How long a request waits for the channel while another is answered.
constexpr DWORD kBusyLimitMs = 60000;

std::string Describe(const char* what, DWORD processId, DWORD error) {
    return std::string(what) + " (process " + std::to_string(processId) + ", error " + std::to_string(error) + ")";
}

UniqueHandle Connect(DWORD processId) {
    const std::wstring name = control::PipeName(processId);
    const DWORD start = ::GetTickCount();
    for (;;) {
        UniqueHandle pipe(
            ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        if (pipe.IsValid())
            return pipe;
        const DWORD error = ::GetLastError();
        const DWORD waited = ::GetTickCount() - start;
        if (error != ERROR_PIPE_BUSY || waited >= kBusyLimitMs)
            throw std::runtime_error(Describe("the program's machine cannot be reached", processId, error));
        // A failed wait is a timeout or the end of the pipe: the next attempt tells which.
        ::WaitNamedPipeW(name.c_str(), kBusyLimitMs - waited);
    }
}

} // namespace

std::string RunningMachine::Send(const std::string& request) const {
    const UniqueHandle pipe = Connect(m_processId);
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (!::SetNamedPipeHandleState(pipe.Get(), &mode, nullptr, nullptr))
        throw std::runtime_error(Describe("the channel takes no messages", m_processId, ::GetLastError()));
    if (const DWORD error = WriteExactly(pipe.Get(), request.data(), static_cast<DWORD>(request.size())))
        throw std::runtime_error(Describe("the request cannot be sent", m_processId, error));
    std::string reply;
    if (const DWORD error = ReadMessage(pipe.Get(), reply))
        throw std::runtime_error(Describe("no reply came", m_processId, error));
    std::string body;
    if (!control::SplitReply(reply, body))
        throw std::runtime_error(body);
    return body;
}

std::vector<WindowAnswer> RunningMachine::BroadcastArrival(const std::string& letters) const {
    return Broadcast(std::string(control::kArrival) + " " + control::kVolume + " " + letters);
}

std::vector<WindowAnswer> RunningMachine::BroadcastRemoval(const std::string& letters) const {
    return Broadcast(std::string(control::kRemoval) + " " + control::kVolume + " " + letters);
}

std::vector<WindowAnswer> RunningMachine::BroadcastPortArrival(const std::string& port) const {
    return Broadcast(std::string(control::kArrival) + " " + control::kPort + " " + port);
}

std::vector<WindowAnswer> RunningMachine::Broadcast(const std::string& request) const {
    std::vector<WindowAnswer> answers;
    for (const std::string& text : control::Lines(Send(std::string(control::kBroadcast) + " " + request))) {
        const ScenarioLine line(text);
        WindowAnswer answer;
        std::uint32_t window = 0;
        std::uint32_t result = 0;
        answer.answered = line.Size() == 2 && line[1] != control::kNoAnswer;
        if (line.Size() != 2 || !ParseNumber(line[0], window) || (answer.answered && !ParseNumber(line[1], result)))
            throw std::runtime_error("unreadable broadcast answer: " + text);
        answer.window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(window));
        answer.result = static_cast<LRESULT>(result);
        answers.push_back(answer);
    }
    return answers;
}

bool RunningMachine::WaitUntilHeld(unsigned disk, DWORD timeoutMs) const {
    const std::string answer = Send(std::string(control::kWaitHeld) + " " + std::to_string(disk) + " " +
                                    std::to_string(timeoutMs));
    return answer == control::kHeld;
}

void RunningMachine::Release(unsigned disk) const {
    Send(std::string(control::kRelease) + " " + std::to_string(disk));
}

std::vector<std::string> RunningMachine::Log() const {
    return control::Lines(Send(control::kReadLog));
}
