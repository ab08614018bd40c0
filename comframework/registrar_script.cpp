#include "registrar_script.h"

#include <cstddef>
#include <utility>

namespace {

// Deeper nesting than this is a broken script, not a registry layout.
constexpr int kMaxDepth = 64;

struct RootName {
    const wchar_t* shortName;
    const wchar_t* longName;
    RegistryRoot root;
};

constexpr RootName kRootNames[] = {
    {L"HKCR", L"HKEY_CLASSES_ROOT", RegistryRoot::ClassesRoot},
    {L"HKCU", L"HKEY_CURRENT_USER", RegistryRoot::CurrentUser},
};

struct FlagName {
    const wchar_t* name;
    KeyFlag flag;
};

constexpr FlagName kFlagNames[] = {
    {L"NoRemove", KeyFlag::NoRemove},
    {L"ForceRemove", KeyFlag::ForceRemove},
    {L"Delete", KeyFlag::Delete},
};

wchar_t AsciiLower(wchar_t c) {
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool SameWord(const std::wstring& word, const wchar_t* keyword) {
    std::size_t i = 0;
    for (; i < word.size() && keyword[i] != L'\0'; ++i)
        if (AsciiLower(word[i]) != AsciiLower(keyword[i]))
            return false;
    return i == word.size() && keyword[i] == L'\0';
}

std::string LineError(int line, const char* message) {
    return "line " + std::to_string(line) + ": " + message;
}

// %NAME% and %% are replaced as text before the script is read.
bool ExpandReplacements(const std::wstring& text, const ScriptReplacements& replacements, std::wstring* expanded,
                        std::string* error) {
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'\n')
            ++line;
        if (c != L'%') {
            expanded->push_back(c);
            continue;
        }
        std::size_t end = text.find(L'%', i + 1);
        std::size_t newline = text.find(L'\n', i + 1);
        if (end == std::wstring::npos || newline < end) {
            *error = LineError(line, "replacement without its closing '%'");
            return false;
        }
        if (end == i + 1) {
            expanded->push_back(L'%');
        } else {
            auto found = replacements.find(text.substr(i + 1, end - i - 1));
            if (found == replacements.end()) {
                *error = LineError(line, "unknown replacement");
                return false;
            }
            expanded->append(found->second);
        }
        i = end;
    }
    return true;
}

struct Token {
    enum class Kind { End, OpenBrace, CloseBrace, Equals, Word, Quoted };
    Kind kind = Kind::End;
    std::wstring text;
    int line = 1;
};

class ScriptReader {
public:
    explicit ScriptReader(const std::wstring& text) : m_text(text) {}

    bool Read(std::vector<ScriptRoot>* roots) {
        if (!Next())
            return false;
        while (m_token.kind != Token::Kind::End) {
            ScriptRoot root;
            if (!ReadRoot(&root))
                return false;
            roots->push_back(std::move(root));
        }
        return true;
    }

    const std::string& Error() const { return m_error; }

private:
    bool Fail(const char* message) {
        m_error = LineError(m_token.line, message);
        return false;
    }

    bool IsBare(const wchar_t* keyword) const {
        return m_token.kind == Token::Kind::Word && SameWord(m_token.text, keyword);
    }

    // Moves to the next token; false on a quote left open.
    bool Next() {
        while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) {
            if (m_text[m_pos] == L'\n')
                ++m_line;
            ++m_pos;
        }
        m_token = Token();
        m_token.line = m_line;
        if (m_pos == m_text.size())
            return true;
        wchar_t c = m_text[m_pos];
        if (c == L'{' || c == L'}' || c == L'=') {
            m_token.kind = c == L'{' ? Token::Kind::OpenBrace
                         : c == L'}' ? Token::Kind::CloseBrace
                                     : Token::Kind::Equals;
            ++m_pos;
            return true;
        }
        if (c == L'\'')
            return ReadQuoted();
        m_token.kind = Token::Kind::Word;
        while (m_pos < m_text.size() && !IsSpace(m_text[m_pos]) && !IsSpecial(m_text[m_pos]))
            m_token.text.push_back(m_text[m_pos++]);
        return true;
    }

    bool ReadQuoted() {
        m_token.kind = Token::Kind::Quoted;
        ++m_pos;
        for (;;) {
            if (m_pos == m_text.size())
                return Fail("quoted text without its closing apostrophe");
            wchar_t c = m_text[m_pos++];
            if (c == L'\n')
                ++m_line;
            if (c != L'\'') {
                m_token.text.push_back(c);
            } else if (m_pos < m_text.size() && m_text[m_pos] == L'\'') {
                m_token.text.push_back(L'\'');
                ++m_pos;
            } else {
                return true;
            }
        }
    }

    static bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }
    static bool IsSpecial(wchar_t c) { return c == L'{' || c == L'}' || c == L'=' || c == L'\''; }

    bool ReadRoot(ScriptRoot* root) {
        if (m_token.kind != Token::Kind::Word)
            return Fail("root key expected");
        const RootName* found = nullptr;
        for (const RootName& name : kRootNames)
            if (SameWord(m_token.text, name.shortName) || SameWord(m_token.text, name.longName))
                found = &name;
        if (found == nullptr)
            return Fail("unknown root key");
        root->root = found->root;
        if (!Next())
            return false;
        if (m_token.kind != Token::Kind::OpenBrace)
            return Fail("'{' expected after the root key");
        if (!Next())
            return false;
        while (m_token.kind != Token::Kind::CloseBrace) {
            if (m_token.kind == Token::Kind::End)
                return Fail("'}' missing at the end of the script");
            if (IsBare(L"val"))
                return Fail("a value needs a key; the root key takes none");
            ScriptKey key;
            if (!ReadKey(&key, 1))
                return false;
            root->keys.push_back(std::move(key));
        }
        return Next();
    }

    bool ReadKey(ScriptKey* key, int depth) {
        if (depth > kMaxDepth)
            return Fail("keys nested too deeply");
        for (const FlagName& flag : kFlagNames)
            if (IsBare(flag.name)) {
                key->flag = flag.flag;
                if (!Next())
                    return false;
                break;
            }
        if (!ReadName(&key->name, "key name expected"))
            return false;
        if (key->name.empty())
            return Fail("empty key name");
        if (key->name.find(L'\\') != std::wstring::npos)
            return Fail("a key name holds no backslash; nest the keys instead");
        if (!Next())
            return false;
        if (m_token.kind == Token::Kind::Equals) {
            ScriptValue value;
            if (!Next() || !ReadValue(&value))
                return false;
            key->defaultValue = std::move(value);
        }
        if (m_token.kind != Token::Kind::OpenBrace)
            return true;
        if (!Next())
            return false;
        while (m_token.kind != Token::Kind::CloseBrace) {
            if (m_token.kind == Token::Kind::End)
                return Fail("'}' missing at the end of the script");
            if (IsBare(L"val")) {
                NamedValue named;
                if (!ReadNamedValue(&named))
                    return false;
                key->values.push_back(std::move(named));
                continue;
            }
            ScriptKey subkey;
            if (!ReadKey(&subkey, depth + 1))
                return false;
            key->subkeys.push_back(std::move(subkey));
        }
        return Next();
    }

    // After "val": Name = type data.
    bool ReadNamedValue(NamedValue* named) {
        if (!Next() || !ReadName(&named->name, "value name expected after 'val'"))
            return false;
        if (!Next())
            return false;
        if (m_token.kind != Token::Kind::Equals)
            return Fail("'=' expected after the value name");
        return Next() && ReadValue(&named->value);
    }

    bool ReadName(std::wstring* name, const char* missing) {
        if (m_token.kind != Token::Kind::Word && m_token.kind != Token::Kind::Quoted)
            return Fail(missing);
        *name = m_token.text;
        return true;
    }

    // At the type letter; leaves the token after the data.
    bool ReadValue(ScriptValue* value) {
        bool isString = IsBare(L"s");
        if (!isString && !IsBare(L"d"))
            return Fail("value type 's' or 'd' expected after '='");
        if (!Next())
            return false;
        if (m_token.kind != Token::Kind::Word && m_token.kind != Token::Kind::Quoted)
            return Fail("value data expected");
        if (isString) {
            value->type = ScriptValue::Type::String;
            value->text = m_token.text;
        } else {
            value->type = ScriptValue::Type::Number;
            if (!ParseNumber(m_token.text, &value->number))
                return Fail("number expected: decimal or 0x hexadecimal, 32 bits");
        }
        return Next();
    }

    static bool ParseNumber(const std::wstring& text, std::uint32_t* number) {
        std::uint64_t base = 10;
        std::size_t i = 0;
        if (text.size() > 2 && text[0] == L'0' && AsciiLower(text[1]) == L'x') {
            base = 16;
            i = 2;
        }
        if (i == text.size())
            return false;
        std::uint64_t result = 0;
        for (; i < text.size(); ++i) {
            wchar_t c = AsciiLower(text[i]);
            std::uint64_t digit;
            if (c >= L'0' && c <= L'9')
                digit = static_cast<std::uint64_t>(c - L'0');
            else if (base == 16 && c >= L'a' && c <= L'f')
                digit = static_cast<std::uint64_t>(c - L'a' + 10);
            else
                return false;
            result = result * base + digit;
            if (result > 0xFFFFFFFFu)
                return false;
        }
        *number = static_cast<std::uint32_t>(result);
        return true;
    }

    const std::wstring& m_text;
    std::size_t m_pos = 0;
    int m_line = 1;
    Token m_token;
    std::string m_error;
};

} // namespace

ParsedScript ParseRegistrarScript(const std::wstring& text, const ScriptReplacements& replacements) {
    ParsedScript parsed;
    std::wstring expanded;
    if (!ExpandReplacements(text, replacements, &expanded, &parsed.error))
        return parsed;
    ScriptReader reader(expanded);
    if (!reader.Read(&parsed.roots)) {
        parsed.roots.clear();
        parsed.error = reader.Error();
        return parsed;
    }
    parsed.ok = true;
    return parsed;
}

std::wstring QuoteForScript(const std::wstring& text) {
    std::wstring quoted;
    quoted.reserve(text.size());
    for (wchar_t c : text) {
        quoted.push_back(c);
        if (c == L'\'')
            quoted.push_back(L'\'');
    }
    return quoted;
}
