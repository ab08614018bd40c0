#pragma once

#include <optional>
#include <string>
#include <vector>

struct chmFile;

// A compiled HTML help file, opened for reading through CHMLIB. Paths inside it
// start with "/", for example "/overview.htm".
class ChmArchive {
public:
    // Throws std::runtime_error when the file cannot be opened as a .chm.
    explicit ChmArchive(const std::string& path);
    ~ChmArchive();
    ChmArchive(const ChmArchive&) = delete;
    ChmArchive& operator=(const ChmArchive&) = delete;

    // The content files it holds (no folders, no internal system files).
    std::vector<std::string> ContentPaths() const;

    // The whole of one file, system files ("/#SYSTEM") included; none when absent.
    std::optional<std::string> Read(const std::string& path) const;

private:
    chmFile* m_file;
};
