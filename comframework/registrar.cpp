#include "registrar.h"

#include <string>

#include "com_barrier.h"
#include "last_error.h"
#include "unique_reg_key.h"

namespace {

// The script's keys are opened for reading their subkeys and for writing.
constexpr REGSAM kKeyAccess = KEY_READ | KEY_WRITE;
// The longest key name the registry allows, with its terminator.
constexpr DWORD kMaxKeyName = 256;

HKEY RootKey(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
    }
    return nullptr;
}

// A key or value that is not there is already removed.
LONG IgnoreMissing(LONG error) {
    return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
}

// Deletes parent\name with everything below it, one level at a time, since
// RegDeleteKeyW takes only a key without subkeys.
LONG DeleteKeyTree(HKEY parent, const wchar_t* name) {
    UniqueRegKey key;
    LONG error = ::RegOpenKeyExW(parent, name, 0, kKeyAccess, key.Receive());
    if (error != ERROR_SUCCESS)
        return error;
    for (;;) {
        wchar_t subkey[kMaxKeyName];
        DWORD length = kMaxKeyName;
        // Always the first: the one before has just gone.
        error = ::RegEnumKeyExW(key.Get(), 0, subkey, &length, nullptr, nullptr, nullptr, nullptr);
        if (error == ERROR_NO_MORE_ITEMS)
            break;
        if (error != ERROR_SUCCESS)
            return error;
        error = DeleteKeyTree(key.Get(), subkey);
        if (error != ERROR_SUCCESS)
            return error;
    }
    key.Reset();
    return ::RegDeleteKeyW(parent, name);
}

// ERROR_SUCCESS when the key has a subkey, ERROR_NO_MORE_ITEMS when it has none.
LONG FirstSubkey(HKEY key) {
    wchar_t subkey[kMaxKeyName];
    DWORD length = kMaxKeyName;
    return ::RegEnumKeyExW(key, 0, subkey, &length, nullptr, nullptr, nullptr, nullptr);
}

LONG SetValue(HKEY key, const wchar_t* name, const ScriptValue& value) {
    if (value.type == ScriptValue::Type::Number) {
        DWORD number = value.number;
        return ::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    }
    DWORD bytes = static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.text.c_str()), bytes);
}

LONG RegisterKey(HKEY parent, const ScriptKey& script) {
    const wchar_t* name = script.name.c_str();
    if (script.flag == KeyFlag::Delete)
        return IgnoreMissing(DeleteKeyTree(parent, name));
    if (script.flag == KeyFlag::ForceRemove) {
        LONG error = IgnoreMissing(DeleteKeyTree(parent, name));
        if (error != ERROR_SUCCESS)
            return error;
    }
    UniqueRegKey key;
    LONG error = ::RegCreateKeyExW(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, kKeyAccess, nullptr,
                                   key.Receive(), nullptr);
    if (error == ERROR_SUCCESS && script.defaultValue)
        error = SetValue(key.Get(), nullptr, *script.defaultValue);
    for (auto value = script.values.begin(); error == ERROR_SUCCESS && value != script.values.end(); ++value)
        error = SetValue(key.Get(), value->name.c_str(), value->value);
    for (auto subkey = script.subkeys.begin(); error == ERROR_SUCCESS && subkey != script.subkeys.end(); ++subkey)
        error = RegisterKey(key.Get(), *subkey);
    return error;
}

// Takes away what the script wrote to a key that has to stay for its subkeys.
LONG DeleteWrittenValues(HKEY key, const ScriptKey& script) {
    LONG error = script.defaultValue ? IgnoreMissing(::RegDeleteValueW(key, nullptr)) : ERROR_SUCCESS;
    for (auto value = script.values.begin(); error == ERROR_SUCCESS && value != script.values.end(); ++value)
        error = IgnoreMissing(::RegDeleteValueW(key, value->name.c_str()));
    return error;
}

LONG UnregisterKey(HKEY parent, const ScriptKey& script) {
    const wchar_t* name = script.name.c_str();
    if (script.flag == KeyFlag::Delete)
        return ERROR_SUCCESS;
    if (script.flag == KeyFlag::ForceRemove)
        return IgnoreMissing(DeleteKeyTree(parent, name));
    UniqueRegKey key;
    LONG error = ::RegOpenKeyExW(parent, name, 0, kKeyAccess, key.Receive());
    if (error != ERROR_SUCCESS)
        return IgnoreMissing(error);
    for (const ScriptKey& subkey : script.subkeys) {
        error = UnregisterKey(key.Get(), subkey);
        if (error != ERROR_SUCCESS)
            return error;
    }
    if (script.flag == KeyFlag::NoRemove)
        return ERROR_SUCCESS;
    error = FirstSubkey(key.Get());
    if (error == ERROR_SUCCESS)
        return DeleteWrittenValues(key.Get(), script);
    if (error != ERROR_NO_MORE_ITEMS)
        return error;
    key.Reset();
    return IgnoreMissing(::RegDeleteKeyW(parent, name));
}

HRESULT ApplyScript(const std::wstring& script, const ScriptReplacements& replacements, bool doRegister) {
    ParsedScript parsed = ParseRegistrarScript(script, replacements);
    if (!parsed.ok)
        return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    for (const ScriptRoot& root : parsed.roots)
        for (const ScriptKey& key : root.keys) {
            LONG error = doRegister ? RegisterKey(RootKey(root.root), key) : UnregisterKey(RootKey(root.root), key);
            if (error != ERROR_SUCCESS)
                return HRESULT_FROM_WIN32(error);
        }
    return S_OK;
}

// The resource's bytes as text: UTF-16 when it starts with its byte-order
// mark, otherwise UTF-8 with or without one.
bool DecodeScript(const BYTE* bytes, DWORD size, std::wstring* text) {
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        text->assign(reinterpret_cast<const wchar_t*>(bytes + 2), (size - 2) / sizeof(wchar_t));
        return true;
    }
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        bytes += 3;
        size -= 3;
    }
    if (size == 0) {
        text->clear();
        return true;
    }
    const char* chars = reinterpret_cast<const char*>(bytes);
    int length = ::MultiByteToWideChar(CP_UTF8, 0, chars, static_cast<int>(size), nullptr, 0);
    if (length <= 0)
        return false;
    text->resize(static_cast<std::size_t>(length));
    return ::MultiByteToWideChar(CP_UTF8, 0, chars, static_cast<int>(size), &(*text)[0], length) == length;
}

} // namespace

HRESULT RunRegistrarScript(const std::wstring& script, const ScriptReplacements& replacements,
                           bool doRegister) noexcept {
    return ComBarrier([&] { return ApplyScript(script, replacements, doRegister); });
}

HRESULT RunRegistrarResource(HMODULE module, UINT resourceId, const ScriptReplacements& replacements,
                             bool doRegister) noexcept {
    return ComBarrier([&]() -> HRESULT {
        HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(resourceId), L"REGISTRY");
        if (found == nullptr)
            return HResultFromLastError();
        HGLOBAL loaded = ::LoadResource(module, found);
        const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
        if (bytes == nullptr)
            return HResultFromLastError();
        std::wstring script;
        if (!DecodeScript(static_cast<const BYTE*>(bytes), ::SizeofResource(module, found), &script))
            return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
        return ApplyScript(script, replacements, doRegister);
    });
}
