#pragma once

#include <string>

#include "unique_handle.h"
#include "win_app.h"

// The formatter program: formats the drive named with "/s" silently, brings an
// instance already running to the front, or runs the main dialog.
class CCardwellApp : public CWinApp {
public:
    CCardwellApp();

    BOOL InitInstance() override;
    int ExitInstance() override;
    // What a window or the worker let through is shown as a general failure.
    void ReportCallbackFailure() override;

    // Formats m_strDrive without any window; the outcome is m_nExitCode.
    void RunSilentFormat();

    // The drive named on the command line, as "X:", or empty.
    std::wstring m_strDrive;
    int m_nExitCode = 0;

private:
    // Reads the arguments; true when the silent switch was among them.
    bool ParseArguments();
    // True when another instance holds the instance mutex; brings its window forward.
    bool ActivateRunningInstance();

    // Marks this instance as running for the whole life of the process.
    UniqueHandle m_hInstanceMutex;
};
