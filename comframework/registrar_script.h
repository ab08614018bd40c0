#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A registrar script as a tree, platform-neutral. The script text:
//
//     HKCR
//     {
//         NoRemove CLSID
//         {
//             ForceRemove '{...}' = s 'My Class'
//             {
//                 InprocServer32 = s '%MODULE%'
//                 {
//                     val ThreadingModel = s 'Apartment'
//                 }
//             }
//         }
//     }
//
// Root keys: HKCR, where servers register, and HKCU, where a registration
// for one user goes (the tests' scratch keys), or their HKEY_ names. Below them,
// keys: an optional flag, a name, an optional default value ("= s 'text'"
// or "= d 123"), an optional body in braces with named values
// ("val Name = s 'text'") and subkeys. Names and texts are bare words or
// quoted with apostrophes ('' is an apostrophe); keywords (flags, val, s, d)
// are case-insensitive and count only when bare. Numbers are decimal or 0x
// hexadecimal, 32 bits, bare or quoted. Before anything is read, %NAME% is
// replaced by its replacement's value as script text (so a value that holds
// apostrophes must have them doubled) and %% stands for a percent sign.
//
// What the flags mean to the applier:
// - none: created on register; on unregister its written values go and the
//   key is deleted once no subkey is left under it.
// - NoRemove: opened (created when missing) on register, never removed.
// - ForceRemove: on register deleted with its subtree, then made afresh; on
//   unregister deleted with its subtree.
// - Delete: on register deleted with its subtree if present and not made
//   again (a key left by an older version); on unregister left alone. Its
//   body is read but not applied.

enum class RegistryRoot { ClassesRoot, CurrentUser };

enum class KeyFlag { None, NoRemove, ForceRemove, Delete };

struct ScriptValue {
    enum class Type { String, Number };
    Type type = Type::String;
    std::wstring text;
    std::uint32_t number = 0;
};

struct NamedValue {
    std::wstring name;
    ScriptValue value;
};

struct ScriptKey {
    std::wstring name;
    KeyFlag flag = KeyFlag::None;
    std::optional<ScriptValue> defaultValue;
    std::vector<NamedValue> values;
    std::vector<ScriptKey> subkeys;
};

struct ScriptRoot {
    RegistryRoot root = RegistryRoot::ClassesRoot;
    std::vector<ScriptKey> keys;
};

// Replacement name (without percent signs, matched case-sensitively) to value.
using ScriptReplacements = std::map<std::wstring, std::wstring>;

struct ParsedScript {
    bool ok = false;
    std::vector<ScriptRoot> roots;
    // When not ok: what is wrong and on which line (1-based), e.g.
    // "line 3: '{' expected after the root key".
    std::string error;
};

// Reads a whole script. Any fault (bad syntax, an unknown root, an unknown
// or unterminated replacement, a number out of range) fails the whole script.
ParsedScript ParseRegistrarScript(const std::wstring& text, const ScriptReplacements& replacements);

// The text with every apostrophe doubled, for a replacement value that may
// hold apostrophes (a path).
std::wstring QuoteForScript(const std::wstring& text);
