#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "registrar.h"
#include "scratch_key.h"

namespace {

const ScriptReplacements kNoReplacements;

HRESULT Register(const std::wstring& script, const ScriptReplacements& replacements = kNoReplacements) {
    return RunRegistrarScript(script, replacements, true);
}

HRESULT Unregister(const std::wstring& script) {
    return RunRegistrarScript(script, kNoReplacements, false);
}

// A class's entries in the usual shape: ProgID keys, an opened parent and a
// rebuilt class key.
const wchar_t kClassBody[] = LR"(
    Sample.Class.1 = s 'Sample Class'
    {
        CLSID = s '{5C0F3E8A-1B2D-4E6F-9A7B-8C9D0E1F2A3B}'
    }
    NoRemove CLSID
    {
        ForceRemove '{5C0F3E8A-1B2D-4E6F-9A7B-8C9D0E1F2A3B}' = s 'Sample Class'
        {
            ForceRemove Programmable
            InprocServer32 = s 'C:\x.dll'
            {
                val ThreadingModel = s 'Apartment'
                val Count = d 7
            }
        }
    }
)";

const wchar_t kClassDump[] =
    L".\n"
    L"CLSID\n"
    L"CLSID\\{5C0F3E8A-1B2D-4E6F-9A7B-8C9D0E1F2A3B}\n"
    L"CLSID\\{5C0F3E8A-1B2D-4E6F-9A7B-8C9D0E1F2A3B}: @ = Sample Class\n"
    L"CLSID\\{5C0F3E8A-1B2D-4E6F-9A7B-8C9D0E1F2A3B}\\InprocServer32\n"
    L"CLSID\\{5C0F3E8A-1B2D-4E6F-9A7B-8C9D0E1F2A3B}\\InprocServer32: @ = C:\\x.dll\n"
    L"CLSID\\{5C0F3E8A-1B2D-4E6F-9A7B-8C9D0E1F2A3B}\\InprocServer32: Count = #7\n"
    L"CLSID\\{5C0F3E8A-1B2D-4E6F-9A7B-8C9D0E1F2A3B}\\InprocServer32: ThreadingModel = Apartment\n"
    L"CLSID\\{5C0F3E8A-1B2D-4E6F-9A7B-8C9D0E1F2A3B}\\Programmable\n"
    L"Sample.Class.1\n"
    L"Sample.Class.1: @ = Sample Class\n"
    L"Sample.Class.1\\CLSID\n"
    L"Sample.Class.1\\CLSID: @ = {5C0F3E8A-1B2D-4E6F-9A7B-8C9D0E1F2A3B}\n";

TEST(Registrar, RegisteringTwiceRebuildsTheForcedKey) {
    ScratchKey scratch(L"Registrar.Twice");
    std::wstring script = scratch.Script(kClassBody);
    ASSERT_EQ(Register(script), S_OK);
    EXPECT_EQ(scratch.Dump(), kClassDump);

    // Left by someone else: under the rebuilt class key they go, elsewhere they stay.
    const std::wstring classKey = L"CLSID\\{5C0F3E8A-1B2D-4E6F-9A7B-8C9D0E1F2A3B}";
    ASSERT_TRUE(scratch.Write(classKey + L"\\Stray\\Deeper", L"x", L"y"));
    ASSERT_TRUE(scratch.Write(classKey, L"Extra", L"z"));
    ASSERT_TRUE(scratch.Write(classKey + L"\\Programmable", L"Leftover", L"w"));
    ASSERT_EQ(Register(script), S_OK);
    EXPECT_EQ(scratch.Dump(), kClassDump);
}

TEST(Registrar, UnregisteringKeepsWhatOthersNeed) {
    ScratchKey scratch(L"Registrar.Unregister");
    std::wstring script = scratch.Script(std::wstring(kClassBody) + LR"(
        NoRemove Kept = s 'kept'
        {
            Mine = s 'mine'
        }
        Shared = s 'ours'
        {
            val Ours = s 'ours'
        }
    )");
    ASSERT_EQ(Register(script), S_OK);
    ASSERT_TRUE(scratch.Write(L"Shared\\Theirs", L"Name", L"theirs"));
    ASSERT_TRUE(scratch.Write(L"Shared", L"TheirValue", L"theirs"));
    ASSERT_TRUE(scratch.Write(L"CLSID\\{5C0F3E8A-1B2D-4E6F-9A7B-8C9D0E1F2A3B}\\Stray", nullptr, L"x"));
    ASSERT_TRUE(scratch.Write(L"CLSID\\OtherClass", nullptr, L"other"));

    ASSERT_EQ(Unregister(script), S_OK);
    EXPECT_EQ(scratch.Dump(),
              L".\n"
              L"CLSID\n"
              L"CLSID\\OtherClass\n"
              L"CLSID\\OtherClass: @ = other\n"
              L"Kept\n"
              L"Kept: @ = kept\n"
              L"Shared\n"
              L"Shared: TheirValue = theirs\n"
              L"Shared\\Theirs\n"
              L"Shared\\Theirs: Name = theirs\n");

    // Once the others are gone too, nothing of the script's own is left.
    ASSERT_EQ(::RegDeleteKeyW(HKEY_CURRENT_USER, (scratch.Path() + L"\\Shared\\Theirs").c_str()), ERROR_SUCCESS);
    ASSERT_EQ(Unregister(script), S_OK);
    EXPECT_EQ(scratch.Dump(), L".\nCLSID\nCLSID\\OtherClass\nCLSID\\OtherClass: @ = other\nKept\nKept: @ = kept\n");
}

TEST(Registrar, UnregisteringWhatIsNotThereSucceeds) {
    ScratchKey scratch(L"Registrar.Missing");
    ASSERT_TRUE(scratch.Write(L"Other", nullptr, L"x"));
    EXPECT_EQ(Unregister(scratch.Script(kClassBody)), S_OK);
    EXPECT_EQ(scratch.Dump(), L".\nOther\nOther: @ = x\n");
}

// Delete takes an old key away on register and leaves it alone on unregister.
TEST(Registrar, DeleteRemovesOnRegisterOnly) {
    ScratchKey scratch(L"Registrar.Delete");
    std::wstring script = scratch.Script(L"Delete Old { Sub } New");
    ASSERT_TRUE(scratch.Write(L"Old\\Deep\\Deeper", nullptr, L"x"));
    ASSERT_EQ(Register(script), S_OK);
    EXPECT_EQ(scratch.Dump(), L".\nNew\n");
    ASSERT_TRUE(scratch.Write(L"Old", nullptr, L"again"));
    ASSERT_EQ(Unregister(script), S_OK);
    EXPECT_EQ(scratch.Dump(), L".\nOld\nOld: @ = again\n");
}

TEST(Registrar, ReplacementWithApostrophesIsWrittenAsItWas) {
    ScratchKey scratch(L"Registrar.Apostrophe");
    const std::wstring path = L"C:\\Bob's 'Tools'\\x.dll";
    ASSERT_EQ(Register(scratch.Script(L"Server = s '%MODULE%' { val Path = s '%MODULE%' }"),
                       {{L"MODULE", QuoteForScript(path)}}),
              S_OK);
    EXPECT_EQ(scratch.Dump(), L".\nServer\nServer: @ = " + path + L"\nServer: Path = " + path + L"\n");
}

TEST(Registrar, BadScriptTouchesNothing) {
    ScratchKey scratch(L"Registrar.Bad");
    ASSERT_TRUE(scratch.Write(L"Keep", nullptr, L"x"));
    EXPECT_EQ(Register(scratch.Script(L"First Second = s 'unclosed")), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
    EXPECT_EQ(Unregister(scratch.Script(L"Keep = q 'x'")), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
    EXPECT_EQ(scratch.Dump(), L".\nKeep\nKeep: @ = x\n");
}

// The first refused call ends the run; what came before it stays.
TEST(Registrar, StopsAtTheFirstFailure) {
    ScratchKey scratch(L"Registrar.Failure");
    const std::wstring tooLong(300, L'k');
    HRESULT result = Register(scratch.Script(L"Before " + tooLong + L" After"));
    EXPECT_TRUE(FAILED(result)) << std::hex << result;
    EXPECT_EQ(scratch.Dump(), L".\nBefore\n");
}

} // namespace
