#pragma once

#include <windows.h>

#include <string>

// One test's own key, HKEY_CURRENT_USER\Software\CardwellTests\<name>:
// removed with its subtree before and after the test. No test writes
// anywhere else.
class ScratchKey {
public:
    explicit ScratchKey(const std::wstring& name);
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;
    ~ScratchKey();

    // Below HKEY_CURRENT_USER.
    const std::wstring& Path() const { return m_path; }
    // A registrar script that reaches this key without removing anything
    // above it and applies body inside it.
    std::wstring Script(const std::wstring& body) const;

    // Everything below the key, one line each, sorted: "Sub\Key" for a key,
    // "Sub\Key: Name = text" for a string value ("@" for the default value),
    // "Sub\Key: Name = #123" for a number; "" when the key itself is gone;
    // "." stands for the key itself.
    std::wstring Dump() const;

    // Writes a string value into the key's subkey (made when missing), as
    // another program would; name null for the default value. False when
    // the registry refused.
    bool Write(const std::wstring& subkey, const wchar_t* name, const std::wstring& value) const;

private:
    std::wstring m_name;
    std::wstring m_path;
};
