#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A field of a dialog template that holds either a number or a text.
struct NumberOrText {
    std::uint16_t number = 0; // when the template gives a number
    std::string text;         // UTF-8 otherwise
};

struct DialogItem {
    std::uint32_t helpId = 0; // extended layout only
    std::uint32_t style = 0, exStyle = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint16_t id = 0;
    std::string windowClass; // lower case; the predefined classes by name ("button", "static", ...)
    NumberOrText text;       // a number names a picture resource
};

struct DialogTemplate {
    bool extended = false;    // DLGTEMPLATEEX rather than DLGTEMPLATE
    std::uint32_t helpId = 0; // extended layout only
    std::uint32_t style = 0, exStyle = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    NumberOrText menu, windowClass;
    std::string caption;
    std::uint16_t fontSize = 0; // with DS_SETFONT only
    std::string fontName;
    // Extended layout with DS_SETFONT only; otherwise the system's defaults.
    std::uint16_t fontWeight = 0;
    bool fontItalic = false;
    std::uint8_t fontCharset = 1; // DEFAULT_CHARSET
    std::vector<DialogItem> items;
};

// Parses an RT_DIALOG resource in the DLGTEMPLATE or the DLGTEMPLATEEX
// layout; throws std::runtime_error when the bytes run short or hold an
// extended layout of another version.
DialogTemplate ParseDialogTemplate(const std::vector<std::uint8_t>& bytes);
