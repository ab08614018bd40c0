#include "registrar_script.h"

#include <gtest/gtest.h>

namespace {

const ScriptReplacements kNoReplacements;

ParsedScript Parse(const std::wstring& text, const ScriptReplacements& replacements = kNoReplacements) {
    return ParseRegistrarScript(text, replacements);
}

// The layout of an in-process server's class entries, every construct once.
TEST(RegistrarScript, ReadsAServerScriptIntoItsTree) {
    ParsedScript parsed = Parse(LR"(
        HKCR
        {
            Sample.Class.1 = s 'Sample Class'
            {
                CLSID = s '{11111111-2222-3333-4444-555555555555}'
            }
            NoRemove CLSID
            {
                ForceRemove '{11111111-2222-3333-4444-555555555555}' = s 'Sample Class'
                {
                    ForceRemove 'Programmable'
                    InprocServer32 = s '%MODULE%'
                    {
                        val ThreadingModel = s 'Apartment'
                        val Flags = d 0x1F
                    }
                    Delete OldKey
                }
            }
        }
        HKEY_CURRENT_USER { Software }
    )", {{L"MODULE", L"C:\\Dir\\x.dll"}});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    ASSERT_EQ(parsed.roots.size(), 2u);
    EXPECT_EQ(parsed.roots[0].root, RegistryRoot::ClassesRoot);
    EXPECT_EQ(parsed.roots[1].root, RegistryRoot::CurrentUser);
    ASSERT_EQ(parsed.roots[1].keys.size(), 1u);
    EXPECT_EQ(parsed.roots[1].keys[0].name, L"Software");
    EXPECT_FALSE(parsed.roots[1].keys[0].defaultValue);

    const auto& keys = parsed.roots[0].keys;
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].name, L"Sample.Class.1");
    EXPECT_EQ(keys[0].flag, KeyFlag::None);
    ASSERT_TRUE(keys[0].defaultValue);
    EXPECT_EQ(keys[0].defaultValue->text, L"Sample Class");
    ASSERT_EQ(keys[0].subkeys.size(), 1u);
    EXPECT_EQ(keys[0].subkeys[0].defaultValue->text, L"{11111111-2222-3333-4444-555555555555}");

    EXPECT_EQ(keys[1].flag, KeyFlag::NoRemove);
    EXPECT_FALSE(keys[1].defaultValue);
    ASSERT_EQ(keys[1].subkeys.size(), 1u);
    const ScriptKey& classKey = keys[1].subkeys[0];
    EXPECT_EQ(classKey.flag, KeyFlag::ForceRemove);
    EXPECT_EQ(classKey.name, L"{11111111-2222-3333-4444-555555555555}");
    ASSERT_EQ(classKey.subkeys.size(), 3u);
    EXPECT_EQ(classKey.subkeys[0].name, L"Programmable");
    EXPECT_EQ(classKey.subkeys[0].flag, KeyFlag::ForceRemove);
    EXPECT_TRUE(classKey.subkeys[0].subkeys.empty());
    const ScriptKey& server = classKey.subkeys[1];
    EXPECT_EQ(server.defaultValue->text, L"C:\\Dir\\x.dll");
    ASSERT_EQ(server.values.size(), 2u);
    EXPECT_EQ(server.values[0].name, L"ThreadingModel");
    EXPECT_EQ(server.values[0].value.type, ScriptValue::Type::String);
    EXPECT_EQ(server.values[0].value.text, L"Apartment");
    EXPECT_EQ(server.values[1].value.type, ScriptValue::Type::Number);
    EXPECT_EQ(server.values[1].value.number, 0x1Fu);
    EXPECT_EQ(classKey.subkeys[2].flag, KeyFlag::Delete);
    EXPECT_EQ(classKey.subkeys[2].name, L"OldKey");
}

TEST(RegistrarScript, QuotingKeywordsAndNumbers) {
    ParsedScript parsed = Parse(L"hkcu{noremove 'val'{VAL 'it''s' = D '4294967295' 'NoRemove' = S bare}}");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const ScriptKey& key = parsed.roots[0].keys[0];
    EXPECT_EQ(parsed.roots[0].root, RegistryRoot::CurrentUser);
    EXPECT_EQ(key.flag, KeyFlag::NoRemove);
    EXPECT_EQ(key.name, L"val");
    ASSERT_EQ(key.values.size(), 1u);
    EXPECT_EQ(key.values[0].name, L"it's");
    EXPECT_EQ(key.values[0].value.number, 4294967295u);
    // A quoted keyword is a name.
    ASSERT_EQ(key.subkeys.size(), 1u);
    EXPECT_EQ(key.subkeys[0].name, L"NoRemove");
    EXPECT_EQ(key.subkeys[0].flag, KeyFlag::None);
    EXPECT_EQ(key.subkeys[0].defaultValue->text, L"bare");
}

// Replacements are script text: a value with apostrophes must come doubled,
// and then reads back as it was.
TEST(RegistrarScript, ReplacementsAreScriptText) {
    const std::wstring path = L"C:\\It's here\\x.dll";
    ParsedScript parsed = Parse(L"HKCR { K = s '%MODULE%' { val P = s '100%% %MODULE%' } }",
                                {{L"MODULE", QuoteForScript(path)}});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.roots[0].keys[0].defaultValue->text, path);
    EXPECT_EQ(parsed.roots[0].keys[0].values[0].value.text, L"100% " + path);

    EXPECT_FALSE(Parse(L"HKCR { K = s '%MODULE%' }", {{L"MODULE", path}}).ok);
    EXPECT_EQ(QuoteForScript(L"a''b'"), L"a''''b''");
}

TEST(RegistrarScript, EmptyScriptHasNoRoots) {
    ParsedScript parsed = Parse(L" \r\n\t ");
    EXPECT_TRUE(parsed.ok);
    EXPECT_TRUE(parsed.roots.empty());
}

struct BadScript {
    const wchar_t* script;
    const char* error;
};

TEST(RegistrarScript, RefusesBadScriptsNamingTheLine) {
    const BadScript kBadScripts[] = {
        {L"HKXX { }", "line 1: unknown root key"},
        // Nothing registers for the whole machine or other users here.
        {L"HKLM { }", "line 1: unknown root key"},
        {L"HKEY_USERS { }", "line 1: unknown root key"},
        {L"HKCC { }", "line 1: unknown root key"},
        {L"{ }", "line 1: root key expected"},
        {L"HKCR\n K", "line 2: '{' expected after the root key"},
        {L"HKCR {\n K {\n", "line 3: '}' missing at the end of the script"},
        {L"HKCR { K = s 'open }", "line 1: quoted text without its closing apostrophe"},
        {L"HKCR {\n\n K = s '%NAME%' }", "line 3: unknown replacement"},
        {L"HKCR { K = s '%MODULE' }", "line 1: replacement without its closing '%'"},
        {L"HKCR {\n val X = s 'y' }", "line 2: a value needs a key; the root key takes none"},
        {L"HKCR { K = x 'y' }", "line 1: value type 's' or 'd' expected after '='"},
        {L"HKCR { K = s }", "line 1: value data expected"},
        {L"HKCR { K = d 4294967296 }", "line 1: number expected: decimal or 0x hexadecimal, 32 bits"},
        {L"HKCR { K = d 0x }", "line 1: number expected: decimal or 0x hexadecimal, 32 bits"},
        {L"HKCR { K = d 12a }", "line 1: number expected: decimal or 0x hexadecimal, 32 bits"},
        {L"HKCR { K { val = s 'y' } }", "line 1: value name expected after 'val'"},
        {L"HKCR { K { val X s 'y' } }", "line 1: '=' expected after the value name"},
        {L"HKCR { ForceRemove { } }", "line 1: key name expected"},
        {L"HKCR { '' }", "line 1: empty key name"},
        {L"HKCR { 'A\\B' }", "line 1: a key name holds no backslash; nest the keys instead"},
        {L"HKCR { K } }", "line 1: root key expected"},
    };
    for (const BadScript& bad : kBadScripts) {
        ParsedScript parsed = Parse(bad.script, {{L"MODULE", L"x"}});
        EXPECT_FALSE(parsed.ok) << bad.error;
        EXPECT_EQ(parsed.error, bad.error);
        EXPECT_TRUE(parsed.roots.empty());
    }
}

TEST(RegistrarScript, RefusesNestingBeyondItsLimit) {
    std::wstring deep = L"HKCR { ";
    for (int i = 0; i < 65; ++i)
        deep += L"K { ";
    for (int i = 0; i < 65; ++i)
        deep += L"} ";
    deep += L"}";
    ParsedScript parsed = Parse(deep);
    EXPECT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.error, "line 1: keys nested too deeply");
}

} // namespace
