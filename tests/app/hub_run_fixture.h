#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cardwell_fixture.h"
#include "machine_program.h"
#include "program_strings.h"

// C: the fixed system disk, as the formatter finds it on every machine.
extern const std::string kSystemDisk;

// The folder the formatted images are checked in afterwards, with a closing
// backslash; empty when CARDWELL_FORMAT_OUT names none.
std::wstring FormatOut();

// The formatter as a user installs it: dist/Cardwell.exe beside our
// CARDHUB.DLL, with the simulated machine of SIMMACHINE.DLL installed into
// the program and into the library when the program loads it.
class HubRunTest : public CardwellTest {
protected:
    HubRunTest();

    void Launch(const std::wstring& arguments, const std::wstring& scenario);
    // The exit code; kProgramDidNotRun when the program did not end in time.
    DWORD WaitForExit();
    DWORD RunSilently(const std::wstring& arguments, const std::wstring& scenario);
    std::vector<std::string> Log() const { return Calls(""); }

    // The next message box shows the program's string and is answered with the button.
    void AnswerBox(UINT id, int button);

    ProgramStrings m_strings;
    std::unique_ptr<MachineProgram> m_program;
};
