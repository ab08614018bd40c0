#include "chm_archive.h"

#include <chm_lib.h>

#include <stdexcept>

ChmArchive::ChmArchive(const std::string& path) : m_file(chm_open(path.c_str())) {
    if (!m_file)
        throw std::runtime_error("cannot open " + path + " as a compiled help file");
}

ChmArchive::~ChmArchive() {
    chm_close(m_file);
}

std::vector<std::string> ChmArchive::ContentPaths() const {
    std::vector<std::string> paths;
    const CHM_ENUMERATOR collect = [](chmFile*, chmUnitInfo* unit, void* context) {
        static_cast<std::vector<std::string>*>(context)->emplace_back(unit->path);
        return CHM_ENUMERATOR_CONTINUE;
    };
    chm_enumerate(m_file, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, collect, &paths);
    return paths;
}

std::optional<std::string> ChmArchive::Read(const std::string& path) const {
    chmUnitInfo unit;
    if (chm_resolve_object(m_file, path.c_str(), &unit) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    std::string content(static_cast<std::size_t>(unit.length), '\0');
    const LONGINT64 read = chm_retrieve_object(m_file, &unit, reinterpret_cast<unsigned char*>(content.data()), 0,
                                               static_cast<LONGINT64>(unit.length));
    if (read != static_cast<LONGINT64>(unit.length))
        throw std::runtime_error("cannot read " + path + " from the compiled help file");
    return content;
}
