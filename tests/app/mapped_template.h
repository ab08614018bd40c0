#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "dialog_template.h"
#include "program_strings.h"

// A dialog template of the program's, built hidden in this process, which
// runs in the same language and so with the same fonts: it maps dialog units
// to pixels as the program's own dialog does, and measures texts in its font.
class MappedTemplate {
public:
    // Invalid when the program has no such template in that language alone.
    MappedTemplate(const ProgramStrings& program, UINT id, LANGID language);
    MappedTemplate(const MappedTemplate&) = delete;
    MappedTemplate& operator=(const MappedTemplate&) = delete;
    ~MappedTemplate();

    bool IsValid() const { return m_window != nullptr; }
    const DialogTemplate& Template() const { return m_template; }
    HWND Window() const { return m_window; }

    // As the dialog places a control: its position and its size mapped each
    // on its own, so that the right edge may differ from the mapped x + cx.
    RECT Map(int x, int y, int cx, int cy) const;

private:
    std::vector<std::uint8_t> m_bytes;
    DialogTemplate m_template;
    HWND m_window = nullptr;
};
