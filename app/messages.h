#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class ErrorObject;

// The text of a string of the program's own table in the user's language;
// empty when the id has none.
std::wstring LoadResourceString(UINT id);

// The program's message box: text by id, the product name as caption.
int ShowMessage(HWND owner, UINT id, UINT style);

// The number the generic error message shows for an error.
std::uint32_t ComposeErrorCode(const ErrorObject& error);

// Shows the generic error message with the error's number.
void ReportError(const ErrorObject& error);

// Where a failure other than the program's own errors is reported: a window
// message or the format worker let something through that no handler knew.
constexpr std::int32_t kLocUnexpectedFailure = 900;
