#pragma once

#include <filesystem>
#include <string>

// A fresh folder under the system's temporary folder, removed with everything
// in it. Construction throws std::runtime_error when no folder can be made.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path File(const std::filesystem::path& name) const { return m_path / name; }
    // The same in UTF-8, for scenario texts.
    std::string FileText(const std::filesystem::path& name) const { return File(name).u8string(); }

private:
    std::filesystem::path m_path;
};
