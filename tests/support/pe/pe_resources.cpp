#include "pe_resources.h"

#include <stdexcept>

#include "pe_file.h"

namespace {

constexpr std::uint32_t kHighBit = 0x80000000u;

// The tree has three levels: type, name, language; the leaves are data entries.
class ResourceTree {
public:
    ResourceTree(const PeFile& pe, std::uint64_t root) : m_pe(pe), m_root(root) {}

    void Read(std::vector<PeResource>& resources) {
        PeResource resource;
        Walk(0, 0, resource, resources);
    }

private:
    void Walk(std::uint32_t directory, int level, PeResource& resource, std::vector<PeResource>& out) {
        const std::uint64_t at = m_root + directory;
        const std::uint32_t entries = m_pe.U16(at + 12) + m_pe.U16(at + 14); // named, then numbered
        for (std::uint32_t i = 0; i < entries; ++i) {
            const std::uint64_t entry = at + 16 + 8ull * i;
            const std::uint32_t name = m_pe.U32(entry), target = m_pe.U32(entry + 4);
            ResourceId id;
            if (name & kHighBit) {
                const std::uint64_t text = m_root + (name & ~kHighBit);
                id.text = m_pe.Utf16(text + 2, m_pe.U16(text));
            } else {
                id.number = name;
            }
            const bool subdirectory = (target & kHighBit) != 0;
            if (subdirectory != (level < 2))
                throw std::runtime_error("resource tree is not three levels deep");
            if (level == 0)
                resource.type = id;
            else if (level == 1)
                resource.name = id;
            else
                resource.language = static_cast<std::uint16_t>(id.number);
            if (subdirectory) {
                Walk(target & ~kHighBit, level + 1, resource, out);
            } else {
                // A data entry: address (relative to the image), size, code page.
                const std::uint64_t data = m_root + target;
                resource.data = m_pe.Bytes(m_pe.OffsetOf(m_pe.U32(data)), m_pe.U32(data + 4));
                out.push_back(resource);
            }
        }
    }

    const PeFile& m_pe;
    const std::uint64_t m_root;
};

} // namespace

bool ReadResources(const std::vector<std::uint8_t>& file, std::vector<PeResource>& resources,
                   std::string& error) {
    resources.clear();
    try {
        const PeFile pe(file);
        if (const std::uint32_t root = pe.DirectoryAddress(PeFile::kResourceDirectory))
            ResourceTree(pe, pe.OffsetOf(root)).Read(resources);
    } catch (const std::runtime_error& failure) {
        error = failure.what();
        resources.clear();
        return false;
    }
    return true;
}

const PeResource* FindPeResource(const std::vector<PeResource>& resources, std::uint32_t type,
                                 std::uint32_t name, std::uint16_t language) {
    for (const PeResource& resource : resources)
        if (resource.type.text.empty() && resource.type.number == type && resource.name.text.empty() &&
            resource.name.number == name && resource.language == language)
            return &resource;
    return nullptr;
}
