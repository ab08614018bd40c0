#include "version_info.h"

#include <stdexcept>

#include "byte_reader.h"

namespace {

constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;

// One block: its length, its value's length (in characters for text), its
// type (1 text, 0 binary), its key, its value and the blocks inside it.
struct Block {
    std::string key;
    std::uint64_t value = 0, valueLength = 0; // offset and length in bytes
    bool text = false;
    std::vector<Block> children;
};

Block ReadBlock(const ByteReader& in, std::uint64_t at) {
    const std::uint64_t end = at + in.U16(at);
    if (end > in.Size() || end < at + 6)
        throw std::runtime_error("version block runs outside the resource");
    Block block;
    block.text = in.U16(at + 4) == 1;
    block.valueLength = in.U16(at + 2) * (block.text ? 2u : 1u);
    std::uint64_t next = 0;
    block.key = in.Utf16Z(at + 6, next);
    block.value = AlignedToDword(next);
    next = AlignedToDword(block.value + block.valueLength);
    while (next < end) {
        block.children.push_back(ReadBlock(in, next));
        next = AlignedToDword(next + in.U16(next));
    }
    return block;
}

// A text value; its length counts the closing zero, which some writers leave out.
std::string TextOf(const ByteReader& in, const Block& block) {
    std::uint64_t count = block.valueLength / 2;
    if (count > 0 && in.U16(block.value + 2 * (count - 1)) == 0)
        --count;
    return in.Utf16(block.value, count);
}

} // namespace

VersionInfo ParseVersionInfo(const std::vector<std::uint8_t>& bytes) {
    const ByteReader in(bytes);
    const Block root = ReadBlock(in, 0);
    if (root.key != "VS_VERSION_INFO" || root.valueLength < 52 || in.U32(root.value) != kFixedSignature)
        throw std::runtime_error("no VS_VERSION_INFO block with a fixed part");
    VersionInfo info;
    const std::uint64_t fixed = root.value;
    info.fileVersionMS = in.U32(fixed + 8);
    info.fileVersionLS = in.U32(fixed + 12);
    info.productVersionMS = in.U32(fixed + 16);
    info.productVersionLS = in.U32(fixed + 20);
    info.fileFlagsMask = in.U32(fixed + 24);
    info.fileFlags = in.U32(fixed + 28);
    info.fileOS = in.U32(fixed + 32);
    info.fileType = in.U32(fixed + 36);
    info.fileSubtype = in.U32(fixed + 40);
    for (const Block& part : root.children) {
        for (const Block& table : part.children) {
            if (part.key == "StringFileInfo") {
                for (const Block& field : table.children)
                    info.strings[table.key][field.key] = TextOf(in, field);
            } else if (part.key == "VarFileInfo" && table.key == "Translation") {
                for (std::uint64_t i = 0; i + 4 <= table.valueLength; i += 4)
                    info.translations.emplace_back(in.U16(table.value + i), in.U16(table.value + i + 2));
            }
        }
    }
    return info;
}
