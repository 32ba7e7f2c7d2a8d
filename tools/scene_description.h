// The scene as the program describes it: channels with their values, operators with their
// codes and children, the device's sources, and what to draw. Built from a JSON scene and
// turned into engine channels (live_scene.h).
#ifndef CORVIEL_HOST_SCENE_SPEC_H
#define CORVIEL_HOST_SCENE_SPEC_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corviel/guid.h"
#include "diagnostics.h"
#include "op_codes.h"
#include "value_function.h"

namespace tool {

// Stored as a byte in scene files: the numbers are fixed.
enum class ChannelKind : std::uint8_t {
    Matrix = 0,
    Vector = 1,
    Scalar = 2,
    IndexedMatrix = 3,
    Device = 4,
    Operator = 5,
};

// "matrix", "vector", "scalar", "indexed-matrix", "device", "operator": the JSON names.
const char* KindName(ChannelKind kind);
std::optional<ChannelKind> KindFromName(std::string_view name);
// Whether the channel delivers a matrix (and so can be a matrix operand or a source).
bool DeliversMatrix(ChannelKind kind);
// The type GUID of channels of the kind (the module's type for operators).
GUID KindTypeGuid(ChannelKind kind);

// How a child is linked: by position only, or under the link GUID of an operand kind.
enum class LinkKind : std::uint8_t { Position, Matrix, Vector, Scalar, IndexedMatrix };
// "position", "matrix", "vector", "scalar", "indexed-matrix"
const char* LinkKindName(LinkKind kind);
std::optional<LinkKind> LinkKindFromName(std::string_view name);
// The link GUID (not for Position).
GUID LinkKindGuid(LinkKind kind);
// The link kind a child of this kind is linked under by default (Position for a device).
LinkKind NaturalLinkKind(ChannelKind kind);

struct LinkDescription {
    std::string child;
    LinkKind kind = LinkKind::Position;
    int index = -1;  // under kind; -1 for Position
    std::string place;
    FilePlace at;  // the same place, kept small by the channel graph
};

struct DeviceSource {
    enum class Type : std::uint8_t { Value = 0, Channel = 1 };
    Type type = Type::Value;
    MatrixFunction value = IdentityFunction();
    std::string channel;  // Channel: the matrix-delivering channel read each pass
    std::string place;
    FilePlace at;  // the same place, kept small by the channel graph
};

// The sources of a device channel's states, allocated when one is first set: the other
// channels carry a null pointer instead of five matrices of functions.
class DeviceSources {
public:
    // The source of state `state` (a DeviceState); the identity as a value when none was set.
    const DeviceSource& operator[](std::size_t state) const;
    // The source of state `state`, to be set.
    DeviceSource& operator[](std::size_t state);

private:
    std::unique_ptr<std::array<DeviceSource, kDeviceStateCount>> sources_;
};

// A channel holds what its kind needs and no more, and is moved, never copied: a scene may
// have a million channels, and one matrix of functions takes 640 bytes.
struct ChannelDescription {
    std::string name;
    FilePlace place;  // in the scene's file (the file alone for a scene made by a program)
    ChannelKind kind = ChannelKind::Matrix;
    std::int32_t opCode = kOpMultiply;      // Operator
    std::vector<LinkDescription> children;  // Operator, in order of linking
    // The value given (absent: the default, below).
    std::unique_ptr<MatrixFunction> matrix;   // Matrix
    std::unique_ptr<Vector3Function> vector;  // Vector
    std::unique_ptr<ValueFunction> scalar;    // Scalar
    std::vector<MatrixFunction> table;        // IndexedMatrix
    DeviceSources device;                     // Device

    ChannelDescription() = default;
    ChannelDescription(ChannelDescription&&) noexcept = default;
    ChannelDescription& operator=(ChannelDescription&&) noexcept = default;

    // The values, or the defaults when none was given: the identity, zero, zero.
    const MatrixFunction& MatrixValue() const;
    const Vector3Function& VectorValue() const;
    const ValueFunction& ScalarValue() const;
    // Whether any of the channel's values changes from pass to pass.
    bool Animated() const;
};

// Stored as bytes in scene files: the numbers are fixed.
enum class DrawStyle : std::uint8_t { Solid = 0, Mirror = 1, Shadow = 2 };
enum class MeshKind : std::uint8_t { Cube = 0, Tetrahedron = 1, Octahedron = 2 };
const char* DrawStyleName(DrawStyle style);
std::optional<DrawStyle> DrawStyleFromName(std::string_view name);
const char* MeshName(MeshKind mesh);
std::optional<MeshKind> MeshFromName(std::string_view name);

struct DrawObject {
    std::string channel;  // a matrix-delivering channel placing the mesh
    DrawStyle style = DrawStyle::Solid;
    std::string place;
};

// The most objects a scene of `channels` channels may draw. A scene file's count is checked
// against it, so JSON scenes and --draw keep to it too: whatever is saved loads again.
std::size_t MaxDrawObjects(std::size_t channels);
// "too many drawn objects (at most N in a scene of C channels)"
std::string TooManyDrawObjects(std::size_t channels);

inline constexpr std::uint32_t kMinPictureSize = 16;
inline constexpr std::uint32_t kMaxPictureSize = 16384;
inline constexpr std::int64_t kLastPass = -1;

struct DrawDescription {
    std::vector<DrawObject> objects;
    MeshKind mesh = MeshKind::Cube;
    std::uint32_t width = 640;
    std::uint32_t height = 480;
    std::int64_t pass = kLastPass;
    std::string passPlace;  // where the scene gave `pass`, for messages
    double planeSize = 4.0;  // half the side of the square drawn of each plane
};

inline constexpr std::uint32_t kMaxPasses = 100000000;
inline constexpr std::size_t kMaxNameLength = 1024;

// Why `name` cannot name a channel (empty, too long, control characters), or null.
const char* ChannelNameProblem(std::string_view name);

struct SceneDescription {
    std::string file;
    std::vector<ChannelDescription> channels;
    std::uint32_t passes = 1;
    DrawDescription draw;
};

}  // namespace tool

#endif
