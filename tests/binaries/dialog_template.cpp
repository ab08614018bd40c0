#include "dialog_template.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "byte_reader.h"

namespace {

constexpr std::uint32_t kSetFont = 0x40; // DS_SETFONT

// 0x0000: nothing; 0xFFFF: a number follows; otherwise a text ending in zero.
NumberOrText ReadNumberOrText(const ByteReader& in, std::uint64_t& at) {
    NumberOrText field;
    const std::uint32_t first = in.U16(at);
    if (first == 0) {
        at += 2;
    } else if (first == 0xFFFF) {
        field.number = static_cast<std::uint16_t>(in.U16(at + 2));
        at += 4;
    } else {
        field.text = in.Utf16Z(at, at);
    }
    return field;
}

std::string ClassName(const NumberOrText& field) {
    static const char* const kPredefined[] = {"button", "edit", "static", "listbox", "scrollbar", "combobox"};
    if (field.text.empty()) {
        if (field.number < 0x80 || field.number > 0x85)
            throw std::runtime_error("unknown predefined window class " + std::to_string(field.number));
        return kPredefined[field.number - 0x80];
    }
    std::string name = field.text;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

} // namespace

DialogTemplate ParseDialogTemplate(const std::vector<std::uint8_t>& bytes) {
    const ByteReader in(bytes);
    if (in.U16(0) == 1 && in.U16(2) == 0xFFFF)
        throw std::runtime_error("an extended dialog template (DLGTEMPLATEEX)");
    DialogTemplate dialog;
    dialog.style = in.U32(0);
    dialog.exStyle = in.U32(4);
    const std::uint32_t count = in.U16(8);
    dialog.x = in.I16(10);
    dialog.y = in.I16(12);
    dialog.cx = in.I16(14);
    dialog.cy = in.I16(16);
    std::uint64_t at = 18;
    dialog.menu = ReadNumberOrText(in, at);
    dialog.windowClass = ReadNumberOrText(in, at);
    dialog.caption = in.Utf16Z(at, at);
    if (dialog.style & kSetFont) {
        dialog.fontSize = static_cast<std::uint16_t>(in.U16(at));
        dialog.fontName = in.Utf16Z(at + 2, at);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        at = AlignedToDword(at);
        DialogItem item;
        item.style = in.U32(at);
        item.exStyle = in.U32(at + 4);
        item.x = in.I16(at + 8);
        item.y = in.I16(at + 10);
        item.cx = in.I16(at + 12);
        item.cy = in.I16(at + 14);
        item.id = static_cast<std::uint16_t>(in.U16(at + 16));
        at += 18;
        item.windowClass = ClassName(ReadNumberOrText(in, at));
        item.text = ReadNumberOrText(in, at);
        // Creation data: its size in bytes, then the data.
        at += 2 + in.U16(at);
        dialog.items.push_back(item);
    }
    return dialog;
}
