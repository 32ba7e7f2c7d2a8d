// Saving a live scene in the host's tagged scene file and loading it back.
//
// The file is the engine's own scene file (Kel_Engine::SaveScene: one channel section per
// channel, each written by the channel's own SaveChannel, then one LINK block per link),
// followed by two blocks of this program:
//   "HOST": the channel names, the animated values, the number of passes, the device's
//           sources and the drawing (layout in docs/reference-host.md);
//   "CRCS": a CRC-32 of every top-level block before it, so that a damaged block is found.
#ifndef CORVIEL_HOST_SCENE_FILE_H
#define CORVIEL_HOST_SCENE_FILE_H

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "live_scene.h"

namespace tool {

// The file image; ToolError if a channel fails to save.
std::vector<unsigned char> SaveSceneImage(LiveScene& scene);

// Builds a scene from a file image through each channel's LoadChannel. A truncated,
// corrupted or inconsistent image throws ToolError "file: byte N: what".
std::unique_ptr<LiveScene> LoadSceneImage(std::span<const unsigned char> image,
                                          const std::string& file,
                                          std::shared_ptr<const LoadedModule> module);

}  // namespace tool

#endif
