// Damaging saved scene files on purpose: the top-level blocks of a file, and its checksum
// block brought back in line after a change, so that a test reaches the check behind it.
#ifndef CORVIEL_HOST_TESTS_SCENE_FILE_PATCH_H
#define CORVIEL_HOST_TESTS_SCENE_FILE_PATCH_H

#include <cstddef>
#include <string>
#include <vector>

namespace hosttest {

struct FileBlock {
    std::string tag;
    std::size_t offset;  // of the block header (tag, then 32-bit size)
    std::size_t size;    // of the data, which starts at offset + 8
};

std::vector<FileBlock> TopLevelBlocks(const std::vector<unsigned char>& file);
// The n-th top-level block tagged `tag`.
FileBlock FindBlock(const std::vector<unsigned char>& file, const std::string& tag, int n = 0);
void PutLe32(std::vector<unsigned char>& file, std::size_t offset, unsigned value);
// Recomputes the program's CRCS block for the blocks before it.
void FixChecksums(std::vector<unsigned char>& file);

}  // namespace hosttest

#endif
