#pragma once

#include <windows.h>

#include "png_file.h"

// What the screen shows inside a window's rectangle, frame included; an empty
// picture when the screen cannot be read (no display).
RgbImage CaptureWindow(HWND window);
