#include "mapped_template.h"

namespace {

INT_PTR CALLBACK Quiet(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

} // namespace

MappedTemplate::MappedTemplate(const ProgramStrings& program, UINT id, LANGID language)
    : m_bytes(program.Resource(5 /* RT_DIALOG */, id, language)) {
    if (m_bytes.empty())
        return;
    m_template = ParseDialogTemplate(m_bytes);
    // The style is the first field of the plain layout and the fourth of the extended one.
    const std::size_t style = m_template.extended ? 12 : 0;
    m_bytes[style + 3] &= ~std::uint8_t(WS_VISIBLE >> 24);
    m_window = ::CreateDialogIndirectParamW(program.Module(), reinterpret_cast<const DLGTEMPLATE*>(m_bytes.data()),
                                            nullptr, &Quiet, 0);
}

MappedTemplate::~MappedTemplate() {
    if (m_window)
        ::DestroyWindow(m_window);
}

RECT MappedTemplate::Map(int x, int y, int cx, int cy) const {
    RECT place = {x, y, x, y}, size = {0, 0, cx, cy};
    ::MapDialogRect(m_window, &place);
    ::MapDialogRect(m_window, &size);
    return {place.left, place.top, place.left + size.right, place.top + size.bottom};
}
