#include "control_server.h"

#include <windows.h>

#include <string>

#include "control_protocol.h"
#include "control_requests.h"
#include "file_io.h"
#include "unique_handle.h"

namespace {

constexpr DWORD kPipeBufferBytes = 64 * 1024;

DWORD WINAPI ServeControl(LPVOID parameter) {
    const UniqueHandle pipe(static_cast<HANDLE>(parameter));
    for (;;) {
        const bool connected = ::ConnectNamedPipe(pipe.Get(), nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED;
        // A test that came and went before it was seen is no reason to stop.
        if (!connected && ::GetLastError() != ERROR_NO_DATA)
            return 1;
        std::string request;
        if (connected && ReadMessage(pipe.Get(), request) == NO_ERROR) {
            const std::string reply = AnswerControlRequest(request);
            // The test reads the reply before the connection is cut.
            if (WriteExactly(pipe.Get(), reply.data(), static_cast<DWORD>(reply.size())) == NO_ERROR)
                ::FlushFileBuffers(pipe.Get());
        }
        if (!::DisconnectNamedPipe(pipe.Get()))
            return 1;
    }
}

} // namespace

bool StartControlServer() {
    // The first instance of the name or none: nobody else answers for this process.
    UniqueHandle pipe(::CreateNamedPipeW(control::PipeName(::GetCurrentProcessId()).c_str(),
                                         PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                         PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, kPipeBufferBytes,
                                         kPipeBufferBytes, 0, nullptr));
    if (!pipe.IsValid())
        return false;
    const UniqueHandle thread(::CreateThread(nullptr, 0, ServeControl, pipe.Get(), 0, nullptr));
    if (!thread.IsValid())
        return false;
    pipe.Release();
    return true;
}
