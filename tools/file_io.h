// Reading whole files, and writing files so that they appear complete or not at all.
#ifndef CORVIEL_HOST_FILE_IO_H
#define CORVIEL_HOST_FILE_IO_H

#include <span>
#include <string>
#include <vector>

namespace tool {

// The file's bytes; ToolError "cannot read FILE: reason" when it cannot be read.
std::vector<unsigned char> ReadWholeFile(const std::string& path);

// Writes `data` to a new temporary file beside `path`, then renames it over `path`.
// On any failure the temporary file is removed, `path` is left as it was, and
// ToolError "cannot write FILE: reason" is thrown.
void WriteFileAtomically(const std::string& path, std::span<const unsigned char> data);

// Fails as WriteFileAtomically would if `path` cannot be written now (no such directory, no
// permission, a directory in the way), leaving nothing behind: for an output written late.
void CheckWritable(const std::string& path);

}  // namespace tool

#endif
