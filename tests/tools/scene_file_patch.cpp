/*
 * Reads a saved scene file as a flat run of top-level blocks that starts after a 12-byte file
 * header; each block is an 8-byte header, made of a 4-byte tag and a 32-bit size, followed by its
 * data. FindBlock and FixChecksums work on this list, and FixChecksums rewrites the CRCS entries
 * so that an edited file still gets past the checksum check.
 */
#include "scene_file_patch.h"

#include <span>
#include <stdexcept>

#include "byte_io.h"

namespace hosttest {

std::vector<FileBlock> TopLevelBlocks(const std::vector<unsigned char>& file) {
    std::vector<FileBlock> blocks;
    std::size_t pos = 12;  // after the file header
    // A trailing fragment shorter than a block header is ignored.
    while (pos + 8 <= file.size()) {
        const std::size_t size = tool::GetU32(file.data() + pos + 4);
        blocks.push_back(FileBlock{std::string(file.begin() + static_cast<long>(pos),
                                               file.begin() + static_cast<long>(pos) + 4),
                                   pos, size});
        pos += 8 + size;
    }
    return blocks;
}

FileBlock FindBlock(const std::vector<unsigned char>& file, const std::string& tag, int n) {
    for (const FileBlock& b : TopLevelBlocks(file)) {
        if (b.tag == tag && n-- == 0) return b;
    }
    throw std::runtime_error("no block " + tag);
}

void PutLe32(std::vector<unsigned char>& file, std::size_t offset, unsigned value) {
    tool::PutU32(file.data() + offset, value);
}

void FixChecksums(std::vector<unsigned char>& file) {
    const FileBlock sums = FindBlock(file, "CRCS");
    // Skips the CRCS header and its first 4 data bytes; each block before CRCS then gets one
    // 32-bit CRC, over its header and data, in file order.
    std::size_t at = sums.offset + 8 + 4;
    for (const FileBlock& b : TopLevelBlocks(file)) {
        if (b.offset == sums.offset) break;
        PutLe32(file, at, tool::Crc32(std::span(file).subspan(b.offset, 8 + b.size)));
        at += 4;
    }
}

}  // namespace hosttest
