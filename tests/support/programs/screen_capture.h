#pragma once

#include <windows.h>

#include <functional>

#include "png_file.h"

// What the screen shows inside a window's rectangle, frame included; an empty
// picture when the screen cannot be read (no display).
RgbImage CaptureWindow(HWND window);

// Captures the window until drawn() accepts the capture (painting follows
// showing) or ten seconds pass, then once more when the controls have drawn
// too; the last capture.
RgbImage CaptureWhenDrawn(HWND window, const std::function<bool(const RgbImage&)>& drawn);

// True when the picture is not all one colour: something has been drawn.
bool HasDetail(const RgbImage& image);
