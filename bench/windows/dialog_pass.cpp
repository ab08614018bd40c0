// One full format through the formatter's dialog under Wine for
// tools/run-bench, driven from outside as a user would: Cardwell.exe started
// on the simulated machine with the image as the card in E:, Full Format
// checked, Start pressed and the confirmation answered. The time runs from
// that answer until "Format Complete." shows; the peak memory is the
// program's own, read while it still shows the message.
//
//   dialog_pass IMAGE
//
// IMAGE is a Windows path (Z:\...). Prints "seconds=S peak_bytes=B".
#include <windows.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

#include "dialog_driver.h"
#include "machine_program.h"
#include "pass_report.h"
#include "program_strings.h"
#include "resource.h"
#include "test_files.h"
#include "text.h"

namespace {

constexpr DWORD kTimeoutMs = 600000;

// The scenario beside the image: the image as disk 1 in drive E:, no call
// logged, so that the machine's log does not count in the formatter's memory.
std::wstring WriteScenario(const std::string& image) {
    const std::string path = image + ".scenario";
    std::ofstream(path) << "system nt 10 0 19045\ndisk 1 file " << image << "\ndrive E disk 1\nlog none\n";
    return Widen(path);
}

ShownBox NextBox(const MachineProgram& program) {
    const ShownBox box = WaitForMessageBox(program.ProcessId(), kTimeoutMs);
    if (!box.window)
        throw std::runtime_error("no message box came");
    return box;
}

bool RunPass(const std::string& image) {
    const std::wstring cardwell = OwnFolder() + L"Cardwell.exe";
    const ProgramStrings strings(cardwell);
    MachineProgram program(cardwell, L"", WriteScenario(image));
    const HWND dialog = WaitForMainDialog(program.ProcessId(), kTimeoutMs);
    if (!dialog)
        throw std::runtime_error("the main dialog did not come up");
    ClickRadio(dialog, IDC_FULL);
    Click(dialog, IDOK);
    const ShownBox confirm = NextBox(program);
    const double start = Now();
    Answer(confirm, IDOK);
    if (!WaitUntilGone(confirm.window, kTimeoutMs))
        throw std::runtime_error("the confirmation stayed");
    const ShownBox complete = NextBox(program);
    const double seconds = Now() - start;
    if (complete.text != strings.Get(IDS_FORMAT_COMPLETE))
        throw std::runtime_error("the format ended in: " + Narrow(complete.text.c_str()));
    const bool printed = PrintPass(seconds, program.Process());
    Answer(complete, IDOK);
    WaitUntilGone(complete.window, kTimeoutMs);
    Click(dialog, IDCANCEL);
    DWORD code = 0;
    program.WaitForExit(kTimeoutMs, code);
    return printed;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_pass IMAGE\n");
        return 2;
    }
    try {
        return RunPass(argv[1]) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dialog_pass: %s\n", e.what());
    }
    return 1;
}
