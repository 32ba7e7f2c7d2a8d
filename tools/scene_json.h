// Reading a JSON scene description (the format is described in docs/scene-format.md).
#ifndef CORVIEL_HOST_SCENE_JSON_H
#define CORVIEL_HOST_SCENE_JSON_H

#include <string>
#include <string_view>

#include "scene_description.h"

namespace tool {

// Parses and checks a whole scene: every name resolved, every link fitting its child,
// the channel graph free of cycles. Any fault throws ToolError "file:line:column: what".
SceneDescription ReadSceneJson(std::string_view text, const std::string& file);

}  // namespace tool

#endif
