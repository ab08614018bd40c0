#pragma once

#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

// The control channel between a test and the machine inside a running program
// (the program runs with CARDWELL_SIM_CONTROL set): a named pipe of the
// program's process, in message mode; one request and one reply a connection.
//
// A request is UTF-8 text: either scenario statements (see scenario_parser.h),
// one a line, which change the running machine all together or not at all,
// or one of these, alone:
//   broadcast arrival|removal volume LETTERS   WM_DEVICECHANGE (DBT_DEVICEARRIVAL or
//                                              DBT_DEVICEREMOVECOMPLETE) with a
//                                              DEV_BROADCAST_VOLUME whose unit mask has the letters
//   broadcast arrival|removal port NAME        the same with a DEV_BROADCAST_PORT for NAME
//   wait-held DISK MS                          waits up to MS until a write to the disk is (or was) held
//   release DISK                               lets the disk's held write go on
//   read-log                                   the call log so far
// The broadcast is sent from inside the program to every top-level window of
// its process, one after another; the reply has a line for each window,
// "0x0001002A 0x1" (the window and its answer) or "0x0001002A none" when it
// did not answer within a minute. wait-held answers "held" or "not held".
// An empty request changes nothing and answers "ok": the channel is up.
//
// A reply is "ok" or "error: WHY" on its first line and what was asked for after it.

namespace control {

constexpr char kBroadcast[] = "broadcast";
constexpr char kArrival[] = "arrival";
constexpr char kRemoval[] = "removal";
constexpr char kVolume[] = "volume";
constexpr char kPort[] = "port";
constexpr char kWaitHeld[] = "wait-held";
constexpr char kRelease[] = "release";
constexpr char kReadLog[] = "read-log";
constexpr char kHeld[] = "held";
constexpr char kNotHeld[] = "not held";
constexpr char kNoAnswer[] = "none";

constexpr char kOk[] = "ok";
constexpr char kErrorPrefix[] = "error: ";

// The pipe of the program with that process id, which keeps two programs' channels apart.
inline std::wstring PipeName(DWORD processId) {
    return L"\\\\.\\pipe\\cardwell-sim-" + std::to_wstring(processId);
}

inline std::string OkReply(const std::string& body = std::string()) {
    return std::string(kOk) + "\n" + body;
}

inline std::string ErrorReply(const std::string& why) {
    return kErrorPrefix + why + "\n";
}

// True and the body for "ok"; false and the reason for anything else.
inline bool SplitReply(const std::string& reply, std::string& rest) {
    const std::size_t end = reply.find('\n');
    const std::string head = reply.substr(0, end);
    rest = end == std::string::npos ? std::string() : reply.substr(end + 1);
    if (head == kOk)
        return true;
    const std::size_t prefix = sizeof kErrorPrefix - 1;
    rest = head.compare(0, prefix, kErrorPrefix) == 0 ? head.substr(prefix) : "unreadable reply: " + head;
    return false;
}

// The lines of a body, such as the log's.
inline std::vector<std::string> Lines(const std::string& body) {
    std::vector<std::string> lines;
    std::istringstream stream(body);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

} // namespace control
