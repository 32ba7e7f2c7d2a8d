// DllInterface and Kel_Channel: the base of every channel, with the host's services for
// naming, children, dependencies, the render-count check and base persistence.
#ifndef CORVIEL_KEL_CHANNEL_H
#define CORVIEL_KEL_CHANNEL_H

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "corviel/channel_type.h"
#include "corviel/export.h"
#include "corviel/guid.h"

class Kel_ChannelGroup;
class Kel_DeviceChannel;
class Kel_Engine;
class Kel_IndexedMatrixChannel;
class Kel_List;
class Kel_ScalarChannel;
class Kel_VectorChannel;
class KelFileLoader;
class KelFileSaver;
class Rux_MatrixChannel;

// The kind base classes a channel object is built from, one bit each. Unlike the interface
// GUID of its type record, which a channel may claim freely, these bits are set only by the
// constructors of the kind base classes themselves, so a channel that has one is an object of
// that class.
enum class KelChannelKind : std::uint32_t {
    Matrix = 1u << 0,         // Rux_MatrixChannel
    Vector = 1u << 1,         // Kel_VectorChannel
    Scalar = 1u << 2,         // Kel_ScalarChannel
    IndexedMatrix = 1u << 3,  // Kel_IndexedMatrixChannel
    Device = 1u << 4,         // Kel_DeviceChannel
};

// Root of everything the host creates from a module; destroyed through its virtual destructor.
class CORVIEL_API DllInterface {
  public:
    DllInterface() = default;
    DllInterface(const DllInterface&) = default;
    DllInterface& operator=(const DllInterface&) = default;
    virtual ~DllInterface();
};

// A channel: delivers one kind of value, may have child channels as operands.
//
// Virtual operations, in slot order (fixed: the host and modules call them by position):
// destructor, CallChannel, OneTimeInitialize, DoEvent, GetChannelType, SaveChannel,
// LoadChannel, SetChannelInterfaceType, GetChannelFromChannel, GetTimeStamp, SetTimeStamp,
// DoDependencyInit. A channel kind adds its value getter as the next slot.
//
// The engine: a channel binds, when constructed, to the engine current on the constructing
// thread (Kel_Engine::Current(), possibly null) and keeps it for life; copies take their
// source's. Children are borrowed pointers; the engine owns the channels.
class CORVIEL_API Kel_Channel : public DllInterface {
  public:
    Kel_Channel() noexcept;
    // Copies name, type, interface type, child-creation entries, children (shared, borrowed),
    // time stamp and engine; the copy's render-count check answers true at its first call.
    Kel_Channel(const Kel_Channel& other);
    Kel_Channel& operator=(const Kel_Channel& other);
    ~Kel_Channel() override;

    // ---- Virtual operations (slot order) ----

    // Brings the channel's value up to date for the pass; the base does nothing.
    virtual void CallChannel();
    // Called by the engine once in the channel's life, at the first scene preparation.
    virtual void OneTimeInitialize();
    // Host event notification; the base ignores it.
    virtual void DoEvent(int event, unsigned long param);
    // The channel's type record by value (set by SetChannelType or the kind's constructor).
    virtual ChannelType GetChannelType();
    // Writes the base block "BASE" (type GUID, interface GUID, name); false if the saver failed.
    virtual bool SaveChannel(KelFileSaver& saver);
    // Reads the "BASE" block: false if missing, malformed, of another type GUID, or the loader
    // failed; restores the name.
    virtual bool LoadChannel(KelFileLoader& loader, Kel_ChannelGroup* group);
    // Stores the interface type setting (GetChannelInterfaceType); the base uses it for nothing.
    virtual void SetChannelInterfaceType(int type);
    // If `channel` is a child of this channel, fills `*info` (when not null) with its first
    // link and returns `channel`; otherwise null.
    virtual Kel_Channel* GetChannelFromChannel(Kel_Channel* channel, ChildInfo* info);
    // The channel's last change stamp (0 until SetTimeStamp).
    virtual unsigned long GetTimeStamp();
    // Marks the channel changed: stamp := the engine's next tick (own counter + 1 without one).
    virtual void SetTimeStamp();
    // Registers the channel's dependencies in `list`; the base registers none.
    virtual void DoDependencyInit(Kel_List* list);

    // ---- Services used by channel implementations ----

    // Sets the instance name (truncated to 79 characters; null gives "").
    void SetChannelName(const char* name) noexcept;
    const char* GetChannelName() const noexcept;
    // Sets the number of child-creation entries (zero-filled); negative or out of memory gives 0.
    void SetChildCreationCount(int count) noexcept;
    int GetChildCreationCount() const noexcept;
    // Describes entry `index`; ignored when out of range.
    void SetChildCreateType(ChildCreation creation, int index) noexcept;
    // Entry `index`, or null when out of range.
    const ChildCreation* GetChildCreateType(int index) const noexcept;

    // The index-th child in order of linking (any kind), or null. Allocates nothing.
    // Both lookups are reported to the engine's lookup observer, if one is installed.
    // Inline, as is the render-count check: every evaluation of a channel makes them, and a
    // call into the host library would cost more than the lookup itself.
    Kel_Channel* GetChild(int index) const noexcept;
    // The child linked under `linkGuid` with `index`, or null. Allocates nothing.
    Kel_Channel* GetChildFromLinkGuid(GUID linkGuid, int index) const noexcept;
    // Records that this channel depends on channels of type/kind `guid`; ignores a null list.
    void AddChannelGuidDepend(GUID guid, Kel_List* list) noexcept;

    // The engine bound at construction, or null.
    Kel_Engine* GetEngine() const noexcept;

    // Whether the object is built on the kind base class of `kind`: if so, a static_cast of a
    // pointer to it to that class is sound. Costs a load and a test, where a dynamic_cast
    // across modules walks the type information.
    bool IsOfKind(KelChannelKind kind) const noexcept {
        return (kinds_ & static_cast<std::uint32_t>(kind)) != 0;
    }

    // ---- Host-side scene building ----

    // Sets the record GetChannelType returns (the engine does so for module channels).
    void SetChannelType(const ChannelType& type) noexcept;
    int GetChannelInterfaceType() const noexcept;

    // Links `child` by position only (found by GetChild, never by link GUID).
    // False for null, this channel itself, or out of memory.
    bool LinkChild(Kel_Channel* child);
    // Links `child` under `linkGuid` with the lowest index not yet used under that GUID.
    // Refused (false) unless the child's interface GUID equals `linkGuid`: a child under a
    // link GUID is always of the kind that GUID names.
    bool LinkChild(Kel_Channel* child, const GUID& linkGuid);
    // As above with an explicit index (>= 0); refused if that index is taken under the GUID.
    bool LinkChild(Kel_Channel* child, const GUID& linkGuid, int linkIndex);
    // Removes every link to `child`; other links keep their link indices. Number removed.
    int UnlinkChild(const Kel_Channel* child) noexcept;
    // Removes all links.
    void UnlinkAllChildren() noexcept;
    // Number of links (positions).
    int GetChildCount() const noexcept;
    // Description of the link at `position`; false when out of range.
    bool GetChildInfo(int position, ChildInfo* info) const noexcept;

  protected:
    // True at the first call in each render pass of the engine, false at later calls in the
    // same pass. Without an engine every call answers true. Allocates nothing.
    bool CheckRenderCount() noexcept;

  private:
    friend class Kel_Engine;  // orders evaluation by the links; owns and removes channels
    // The kind base classes, the only ones that mark their kind.
    friend class Rux_MatrixChannel;
    friend class Kel_VectorChannel;
    friend class Kel_ScalarChannel;
    friend class Kel_IndexedMatrixChannel;
    friend class Kel_DeviceChannel;

    struct Link {
        Kel_Channel* child;
        GUID linkGuid;  // kGuidNull for position-only links
        int linkIndex;  // -1 for position-only links
    };
    // Links by (link GUID, index) for channels with many children; see kel_channel.cpp.
    struct LinkIndex;

    static constexpr std::uint64_t kNeverRendered = ~std::uint64_t{0};

    // Called by the kind base classes' constructors, copies included: the bits are not
    // copied with the base, which may be a slice of a channel of another kind.
    void MarkKind(KelChannelKind kind) noexcept {
        kinds_ |= static_cast<std::uint32_t>(kind);
    }
    void CopyCreationsFrom(const Kel_Channel& other) noexcept;
    Kel_Channel* FindLink(const GUID& linkGuid, int index) const noexcept;  // unreported
    // The lookups' rare paths, out of line: a channel with a link index, and an observer.
    Kel_Channel* FindAndReportLink(GUID linkGuid, int index) const noexcept;
    void ReportChildLookup(const GUID* linkGuid, int index, const Kel_Channel* found) const noexcept;
    int LowestFreeIndex(const GUID& linkGuid) const noexcept;
    void RebuildLinkIndex() noexcept;
    void LinksChanged() noexcept;
    // Makes the render-count check answer false (keep the last value) until ReleaseForPass.
    void HoldForPass() noexcept;
    void ReleaseForPass() noexcept;
    // Removes every link to a channel in `doomed`; number removed.
    int UnlinkChildren(const std::unordered_set<const Kel_Channel*>& doomed) noexcept;

    // What every evaluation reads (the render-count check, the child lookups, the kind test)
    // comes first, in the cache line of the virtual table pointer.
    Kel_Engine* engine_;
    std::vector<Link> children_;
    std::unique_ptr<LinkIndex> linkIndex_;  // null while the channel has few links
    std::uint64_t lastRenderPass_;
    std::uint32_t kinds_;  // KelChannelKind bits
    Kel_Engine* owner_;    // the engine owning this channel, told when the links change
    ChannelType type_;
    char name_[kChannelTypeNameSize];
    int interfaceType_;
    std::unique_ptr<ChildCreation[]> creations_;
    int creationCount_;
    unsigned long timeStamp_;
};

// ---- The evaluation path's services, inline ----

#include "corviel/engine.h"

inline Kel_Channel* Kel_Channel::GetChild(int index) const noexcept {
    Kel_Channel* found = nullptr;
    if (index >= 0 && static_cast<std::size_t>(index) < children_.size()) {
        found = children_[static_cast<std::size_t>(index)].child;
    }
    if (engine_ != nullptr && engine_->HasLookupObserver()) [[unlikely]] {
        ReportChildLookup(nullptr, index, found);
    }
    return found;
}

inline Kel_Channel* Kel_Channel::GetChildFromLinkGuid(GUID linkGuid, int index) const noexcept {
    if (linkIndex_ != nullptr || (engine_ != nullptr && engine_->HasLookupObserver()))
        [[unlikely]] {
        return FindAndReportLink(linkGuid, index);
    }
    // A parent without a link index has few links: a scan is the fastest lookup.
    if (index < 0) return nullptr;
    for (const Link& link : children_) {
        if (link.linkIndex == index && link.linkGuid == linkGuid) return link.child;
    }
    return nullptr;
}

inline bool Kel_Channel::CheckRenderCount() noexcept {
    if (engine_ == nullptr) return true;
    const std::uint64_t pass = engine_->GetRenderPass();
    if (lastRenderPass_ == pass) return false;
    lastRenderPass_ = pass;
    return true;
}

#endif
