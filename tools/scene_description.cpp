/*
 * Holds the name tables for the kinds used in scene files, with lookups in both directions, and
 * the GUID each channel kind and link kind maps to. It also supplies the defaults and checks of a
 * channel description. NameIn and KindIn search a table linearly: a kind missing from it reads as
 * "?", and an unknown name gives no value. DeviceSources allocates its array only on the first
 * write. ChannelDescription falls back to shared static defaults when a value was not given.
 */
#include "scene_description.h"

#include <algorithm>
#include <cstddef>

namespace tool {

namespace {

// A kind and its name in scene files and messages.
template <class Kind>
struct Named {
    Kind kind;
    const char* name;
};

// "matrix" appears both here and in kLinks. The tables are kept apart because the same name maps
// to different enumerations.
constexpr Named<ChannelKind> kKinds[] = {
    {ChannelKind::Matrix, "matrix"},   {ChannelKind::Vector, "vector"},
    {ChannelKind::Scalar, "scalar"},   {ChannelKind::IndexedMatrix, "indexed-matrix"},
    {ChannelKind::Device, "device"},   {ChannelKind::Operator, "operator"},
};

constexpr Named<LinkKind> kLinks[] = {
    {LinkKind::Position, "position"}, {LinkKind::Matrix, "matrix"},
    {LinkKind::Vector, "vector"},     {LinkKind::Scalar, "scalar"},
    {LinkKind::IndexedMatrix, "indexed-matrix"},
};

constexpr Named<DrawStyle> kStyles[] = {
    {DrawStyle::Solid, "solid"}, {DrawStyle::Mirror, "mirror"}, {DrawStyle::Shadow, "shadow"}};
constexpr Named<MeshKind> kMeshes[] = {{MeshKind::Cube, "cube"},
                                       {MeshKind::Tetrahedron, "tetrahedron"},
                                       {MeshKind::Octahedron, "octahedron"}};

// No table holds "?", so that result never reads back as a kind.
template <class Kind, std::size_t N>
const char* NameIn(const Named<Kind> (&table)[N], Kind kind) {
    for (const Named<Kind>& e : table) {
        if (e.kind == kind) return e.name;
    }
    return "?";
}

template <class Kind, std::size_t N>
std::optional<Kind> KindIn(const Named<Kind> (&table)[N], std::string_view name) {
    for (const Named<Kind>& e : table) {
        if (name == e.name) return e.kind;
    }
    return std::nullopt;
}

// A matrix or vector function counts as constant only when every element function in it is
// constant.
bool AllConstant(const auto& functions) {
    return std::all_of(functions.begin(), functions.end(),
                       [](const ValueFunction& f) { return f.IsConstant(); });
}

}  // namespace

const char* KindName(ChannelKind kind) {
    return NameIn(kKinds, kind);
}

std::optional<ChannelKind> KindFromName(std::string_view name) {
    return KindIn(kKinds, name);
}

// An operator counts as delivering a matrix, just as a matrix channel does.
bool DeliversMatrix(ChannelKind kind) {
    return kind == ChannelKind::Matrix || kind == ChannelKind::Operator;
}

// The final return, kGuidNull, is reached only for a value outside the enumerators.
GUID KindTypeGuid(ChannelKind kind) {
    switch (kind) {
        case ChannelKind::Matrix: return kGuidMatrixChannel;
        case ChannelKind::Vector: return kGuidVectorChannel;
        case ChannelKind::Scalar: return kGuidScalarChannel;
        case ChannelKind::IndexedMatrix: return kGuidIndexedMatrixChannel;
        case ChannelKind::Device: return kGuidDeviceChannel;
        case ChannelKind::Operator: return kGuidMatrixOperator;
    }
    return kGuidNull;
}

const char* LinkKindName(LinkKind kind) {
    return NameIn(kLinks, kind);
}

std::optional<LinkKind> LinkKindFromName(std::string_view name) {
    return KindIn(kLinks, name);
}

// Position names no channel interface and gets kGuidNull.
GUID LinkKindGuid(LinkKind kind) {
    switch (kind) {
        case LinkKind::Matrix: return kGuidMatrixChannel;
        case LinkKind::Vector: return kGuidVectorChannel;
        case LinkKind::Scalar: return kGuidScalarChannel;
        case LinkKind::IndexedMatrix: return kGuidIndexedMatrixChannel;
        case LinkKind::Position: break;
    }
    return kGuidNull;
}

// Device has no link kind of its own and is given Position.
LinkKind NaturalLinkKind(ChannelKind kind) {
    switch (kind) {
        case ChannelKind::Matrix:
        case ChannelKind::Operator: return LinkKind::Matrix;
        case ChannelKind::Vector: return LinkKind::Vector;
        case ChannelKind::Scalar: return LinkKind::Scalar;
        case ChannelKind::IndexedMatrix: return LinkKind::IndexedMatrix;
        case ChannelKind::Device: break;
    }
    return LinkKind::Position;
}

// Reading a set that was never written returns one shared default without allocating. The caller
// must keep state below kDeviceStateCount.
const DeviceSource& DeviceSources::operator[](std::size_t state) const {
    static const DeviceSource unset;
    return sources_ ? (*sources_)[state] : unset;
}

// The first write allocates all kDeviceStateCount entries at once, so a description with no device
// sources costs only a null pointer.
DeviceSource& DeviceSources::operator[](std::size_t state) {
    if (!sources_) sources_ = std::make_unique<std::array<DeviceSource, kDeviceStateCount>>();
    return (*sources_)[state];
}

// A matrix that was not given reads as the identity. A missing vector or scalar reads as a
// value-initialized function.
const MatrixFunction& ChannelDescription::MatrixValue() const {
    static const MatrixFunction identity = IdentityFunction();
    return matrix ? *matrix : identity;
}

const Vector3Function& ChannelDescription::VectorValue() const {
    static const Vector3Function zero{};
    return vector ? *vector : zero;
}

const ValueFunction& ChannelDescription::ScalarValue() const {
    static const ValueFunction zero{};
    return scalar ? *scalar : zero;
}

// A channel is animated when any of its element functions varies. An indexed matrix with an empty
// table is not animated, and device and operator channels are never animated here.
bool ChannelDescription::Animated() const {
    switch (kind) {
        case ChannelKind::Matrix: return !AllConstant(MatrixValue());
        case ChannelKind::Vector: return !AllConstant(VectorValue());
        case ChannelKind::Scalar: return !ScalarValue().IsConstant();
        case ChannelKind::IndexedMatrix:
            return std::any_of(table.begin(), table.end(),
                               [](const MatrixFunction& m) { return !AllConstant(m); });
        case ChannelKind::Device:
        case ChannelKind::Operator: break;
    }
    return false;
}

// Returns the problem's message, or null when the name is acceptable. The checks are byte-wise, so
// UTF-8 bytes from 0x80 up are allowed, while DEL (0x7F) and bytes below 0x20 are not.
const char* ChannelNameProblem(std::string_view name) {
    if (name.empty()) return "a channel name must not be empty";
    if (name.size() > kMaxNameLength) return "a channel name must not be longer than 1024 bytes";
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return "a channel name must not hold control characters";
    }
    return nullptr;
}

// The limit grows with the scene: 10 channels allow 46 drawn objects.
std::size_t MaxDrawObjects(std::size_t channels) {
    return channels * 3 + 16;
}

// The wording switches to the singular for one channel: "at most 19 in a scene of 1 channel)".
std::string TooManyDrawObjects(std::size_t channels) {
    return "too many drawn objects (at most " + std::to_string(MaxDrawObjects(channels)) +
           " in a scene of " + std::to_string(channels) +
           (channels == 1 ? " channel)" : " channels)");
}

const char* DrawStyleName(DrawStyle style) {
    return NameIn(kStyles, style);
}

std::optional<DrawStyle> DrawStyleFromName(std::string_view name) {
    return KindIn(kStyles, name);
}

const char* MeshName(MeshKind mesh) {
    return NameIn(kMeshes, mesh);
}

std::optional<MeshKind> MeshFromName(std::string_view name) {
    return KindIn(kMeshes, name);
}

}  // namespace tool
