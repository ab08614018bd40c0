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
    DialogTemplate dialog;
    // The extended layout starts with its version and a signature of 0xFFFF,
    // and gives the extended style before the style.
    dialog.extended = in.U16(2) == 0xFFFF;
    if (dialog.extended && in.U16(0) != 1)
        throw std::runtime_error("an extended dialog template of version " + std::to_string(in.U16(0)));
    std::uint64_t at = 0;
    if (dialog.extended) {
        dialog.helpId = in.U32(4);
        dialog.exStyle = in.U32(8);
        dialog.style = in.U32(12);
        at = 16;
    } else {
        dialog.style = in.U32(0);
        dialog.exStyle = in.U32(4);
        at = 8;
    }
    const std::uint32_t count = in.U16(at);
    dialog.x = in.I16(at + 2);
    dialog.y = in.I16(at + 4);
    dialog.cx = in.I16(at + 6);
    dialog.cy = in.I16(at + 8);
    at += 10;
    dialog.menu = ReadNumberOrText(in, at);
    dialog.windowClass = ReadNumberOrText(in, at);
    dialog.caption = in.Utf16Z(at, at);
    if (dialog.style & kSetFont) {
        dialog.fontSize = static_cast<std::uint16_t>(in.U16(at));
        at += 2;
        if (dialog.extended) {
            dialog.fontWeight = static_cast<std::uint16_t>(in.U16(at));
            dialog.fontItalic = in.U8(at + 2) != 0;
            dialog.fontCharset = static_cast<std::uint8_t>(in.U8(at + 3));
            at += 4;
        }
        dialog.fontName = in.Utf16Z(at, at);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        at = AlignedToDword(at);
        DialogItem item;
        if (dialog.extended) {
            item.helpId = in.U32(at);
            item.exStyle = in.U32(at + 4);
            item.style = in.U32(at + 8);
            at += 12;
        } else {
            item.style = in.U32(at);
            item.exStyle = in.U32(at + 4);
            at += 8;
        }
        item.x = in.I16(at);
        item.y = in.I16(at + 2);
        item.cx = in.I16(at + 4);
        item.cy = in.I16(at + 6);
        // The extended layout keeps a 32-bit id; dialogs address controls by its low word.
        item.id = static_cast<std::uint16_t>(in.U16(at + 8));
        at += dialog.extended ? 12 : 10;
        item.windowClass = ClassName(ReadNumberOrText(in, at));
        item.text = ReadNumberOrText(in, at);
        // Creation data: its size in bytes, then the data.
        at += 2 + in.U16(at);
        dialog.items.push_back(item);
    }
    return dialog;
}
