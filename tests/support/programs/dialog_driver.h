#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The formatter's windows in another process, read and pressed through the
// window messages that cross processes, as a user's clicks would be.

// A top-level dialog window of the process whose child with the id exists
// (0: any), or null. Message boxes and the About box have no drive list.
HWND FindProcessDialog(DWORD processId, int childId);

// Waits, handling this thread's messages, until the process shows its main
// dialog (the window with the drive list); null after the time limit.
HWND WaitForMainDialog(DWORD processId, DWORD timeoutMs = 30000);
// Waits until the process shows a dialog with this caption.
HWND WaitForDialog(DWORD processId, const std::wstring& caption, DWORD timeoutMs = 30000);

// A message box the program shows: its caption, text and buttons.
struct ShownBox {
    HWND window = nullptr;
    std::wstring caption;
    std::wstring text;
    std::vector<int> buttons; // command ids, in id order
};

// Waits until the process shows a message box; an empty box (null window)
// after the time limit.
ShownBox WaitForMessageBox(DWORD processId, DWORD timeoutMs = 30000);
// The message boxes the process shows now, the topmost first.
std::vector<ShownBox> MessageBoxes(DWORD processId);
// Presses one of the box's buttons.
void Answer(const ShownBox& box, int buttonId);
// Waits until a window has gone; false after the time limit.
bool WaitUntilGone(HWND window, DWORD timeoutMs = 30000);

// A dialog's controls in the order its template lists them (the tab order),
// and where each lies in the dialog's client area, in pixels.
struct ShownControl {
    HWND window;
    int id;
    std::wstring text;
    RECT place;
};
std::vector<ShownControl> DialogControls(HWND dialog);

// The texts of every window below this one, at any depth (a wizard's page
// is a dialog inside its frame), in the order the system lists them.
std::vector<std::wstring> DescendantTexts(HWND window);

// The controls of a dialog, by id.
std::wstring ControlText(HWND dialog, int id);
bool IsControlEnabled(HWND dialog, int id);
int ButtonCheck(HWND dialog, int id);
std::vector<std::wstring> ListItems(HWND dialog, int id);
int ListSelection(HWND dialog, int id);
// Selects an item of a drop-down list and tells the dialog, as a user's pick does.
void SelectListItem(HWND dialog, int id, int index);
// Presses a button of the dialog: the dialog gets its command.
void Click(HWND dialog, int id);
// Clicks a radio button, which checks it as a user's click does.
void ClickRadio(HWND dialog, int id);
int ProgressPosition(HWND dialog, int id);
int ProgressUpper(HWND dialog, int id);
