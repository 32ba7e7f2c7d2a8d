/*
 * Implements the base channel: a named node with a type, a table of child-creation entries, and
 * links to child channels. A link is either unkeyed or keyed by an interface GUID and a
 * non-negative index. Links live in children_ in insertion order; past 16 links, an ordered
 * LinkIndex mirrors the keyed ones so lookups and free-index searches need not scan. Every linking
 * and unlinking path either updates that index or rebuilds it, and reports the change to owner_.
 * SaveChannel and LoadChannel write and read the BASE block through the saver's tag, size and data
 * sequence.
 */
#include "corviel/kel_channel.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>

#include "corviel/engine.h"
#include "corviel/file_format.h"
#include "corviel/kel_list.h"
#include "le_bytes.h"

namespace {

// "BASE": type GUID, interface GUID, then the name's characters without NUL.
constexpr char kBaseTag[] = "BASE";
// Two 16-byte GUIDs, so 32 bytes come before the name.
constexpr std::size_t kBaseFixedSize = 2 * corviel::kGuidBytes;
// The name buffer less room for its terminating NUL.
constexpr std::size_t kMaxNameLength = kChannelTypeNameSize - 1;

// Copies at most the smaller of maxLength and kMaxNameLength characters, stopping at a NUL, and
// zero-fills the rest, so dest is always terminated. A null src gives an all-zero name.
void CopyName(char (&dest)[kChannelTypeNameSize], const char* src, std::size_t maxLength) {
    std::size_t length = 0;
    if (src != nullptr) {
        while (length < maxLength && length < kMaxNameLength && src[length] != '\0') ++length;
        std::memcpy(dest, src, length);
    }
    std::memset(dest + length, 0, kChannelTypeNameSize - length);
}

// A parent with more links than this keeps them in a LinkIndex too; below it a scan of the
// few links is the fastest lookup and costs no memory.
constexpr std::size_t kLinkIndexThreshold = 16;

// Compares field by field with Data4 bytewise, giving std::map the strict ordering it needs.
struct GuidOrder {
    bool operator()(const GUID& a, const GUID& b) const noexcept {
        if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
        if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
        if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
        return std::memcmp(a.Data4, b.Data4, sizeof a.Data4) < 0;
    }
};

}  // namespace

// The indexed links of a channel with many children, so that linking, the duplicate check
// and the lowest free index stay logarithmic however many links a file gives one parent.
// Ordered rather than hashed: indices come from files, and a hostile file could pick indices
// that all land in one bucket of a hash table.
struct Kel_Channel::LinkIndex {
    // The links of one GUID kind, keyed by their index.
    struct Kind {
        std::map<int, Kel_Channel*> byIndex;
        int lowestFree = 0;  // every index below this one is taken
    };
    std::map<GUID, Kind, GuidOrder> kinds;  // by link GUID: a handful at most
};

DllInterface::~DllInterface() = default;

// The engine is taken from Kel_Engine::Current() when the channel is constructed.
Kel_Channel::Kel_Channel() noexcept
    : engine_(Kel_Engine::Current()),
      children_(),
      linkIndex_(),
      lastRenderPass_(kNeverRendered),
      kinds_(0),
      owner_(nullptr),
      type_(MakeChannelType("", kGuidNull, kGuidNull)),
      name_{},
      interfaceType_(0),
      creations_(),
      creationCount_(0),
      timeStamp_(0) {}

Kel_Channel::Kel_Channel(const Kel_Channel& other)
    : DllInterface(other),
      engine_(other.engine_),
      children_(other.children_),
      linkIndex_(),
      lastRenderPass_(kNeverRendered),
      kinds_(0),        // marked again by the copied kind base classes
      owner_(nullptr),  // a copy belongs to no engine until one adds it
      type_(other.type_),
      name_{},
      interfaceType_(other.interfaceType_),
      creations_(),
      creationCount_(0),
      timeStamp_(other.timeStamp_) {
    // The name is copied as a whole buffer, including its zero padding.
    std::memcpy(name_, other.name_, sizeof name_);
    CopyCreationsFrom(other);
    // linkIndex_ is owned through a unique pointer, so the copy builds its own index when it has
    // more than 16 links.
    RebuildLinkIndex();
}

Kel_Channel& Kel_Channel::operator=(const Kel_Channel& other) {
    if (this == &other) return *this;
    std::vector<Link> children(other.children_);  // the one step that may throw: do it first
    DllInterface::operator=(other);
    engine_ = other.engine_;
    type_ = other.type_;
    std::memcpy(name_, other.name_, sizeof name_);
    interfaceType_ = other.interfaceType_;
    // owner_ is not copied, so the notification two lines below goes to this channel's own owner.
    CopyCreationsFrom(other);
    children_.swap(children);
    RebuildLinkIndex();
    LinksChanged();
    lastRenderPass_ = kNeverRendered;  // new content: the next check computes afresh
    timeStamp_ = other.timeStamp_;
    return *this;
}

Kel_Channel::~Kel_Channel() = default;

// ChildCreation entries are copied as raw bytes. If the allocation fails, the channel is left with
// no entries instead of throwing.
void Kel_Channel::CopyCreationsFrom(const Kel_Channel& other) noexcept {
    creations_.reset();
    creationCount_ = 0;
    if (other.creationCount_ <= 0) return;
    const auto count = static_cast<std::size_t>(other.creationCount_);
    creations_.reset(new (std::nothrow) ChildCreation[count]);
    if (!creations_) return;
    std::memcpy(creations_.get(), other.creations_.get(), count * sizeof(ChildCreation));
    creationCount_ = other.creationCount_;
}

// ---- Virtual operations ----

void Kel_Channel::CallChannel() {}

void Kel_Channel::OneTimeInitialize() {}

void Kel_Channel::DoEvent(int, unsigned long) {}

ChannelType Kel_Channel::GetChannelType() {
    return type_;
}

bool Kel_Channel::SaveChannel(KelFileSaver& saver) {
    if (!saver.Ok()) return false;
    std::size_t nameLength = 0;
    while (nameLength < kMaxNameLength && name_[nameLength] != '\0') ++nameLength;
    const ChannelType type = GetChannelType();
    // The buffer is sized for the longest name; the name is stored without its NUL, so "Sky" makes
    // a block of 32 + 3 = 35 bytes.
    unsigned char block[kBaseFixedSize + kMaxNameLength];
    corviel::PutGuid(block, type.typeGuid);
    corviel::PutGuid(block + corviel::kGuidBytes, type.interfaceGuid);
    std::memcpy(block + kBaseFixedSize, name_, nameLength);
    const auto size = static_cast<unsigned long>(kBaseFixedSize + nameLength);
    // The three steps short-circuit, so nothing follows the first step that fails.
    return saver.SaveTag(kBaseTag) && saver.SaveBlockSize(size) &&
           saver.SaveDataToFile(block, size);
}

bool Kel_Channel::LoadChannel(KelFileLoader& loader, Kel_ChannelGroup*) {
    if (!loader.GetInfoIfTag(kBaseTag)) return false;
    const std::span<const unsigned char> data = loader.GetTagData();
    // The block must hold the two GUIDs and at most kMaxNameLength name characters.
    if (data.size() < kBaseFixedSize || data.size() > kBaseFixedSize + kMaxNameLength) return false;
    // Only the type GUID must match this channel's own type; the stored interface GUID is not
    // checked.
    if (!(corviel::GetGuid(data.data()) == GetChannelType().typeGuid)) return false;
    const auto* name = reinterpret_cast<const char*>(data.data() + kBaseFixedSize);
    // The name length is the block size minus 32; CopyName also stops early at an embedded NUL.
    CopyName(name_, name, data.size() - kBaseFixedSize);
    return true;
}

void Kel_Channel::SetChannelInterfaceType(int type) {
    interfaceType_ = type;
}

// Finds the first link to channel; when info is given, it is filled with that link's position,
// GUID and index.
Kel_Channel* Kel_Channel::GetChannelFromChannel(Kel_Channel* channel, ChildInfo* info) {
    if (channel == nullptr) return nullptr;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].child != channel) continue;
        if (info != nullptr) GetChildInfo(static_cast<int>(i), info);
        return channel;
    }
    return nullptr;
}

unsigned long Kel_Channel::GetTimeStamp() {
    return timeStamp_;
}

void Kel_Channel::SetTimeStamp() {
    // Uses the engine's counter when there is an engine, otherwise just steps this channel's own
    // stamp.
    timeStamp_ = engine_ != nullptr ? engine_->NextTimeStamp() : timeStamp_ + 1;
}

void Kel_Channel::DoDependencyInit(Kel_List*) {}

// ---- Services ----

void Kel_Channel::SetChannelName(const char* name) noexcept {
    CopyName(name_, name, kMaxNameLength);
}

const char* Kel_Channel::GetChannelName() const noexcept {
    return name_;
}

// Discards the existing entries. The new ones are value-initialized, and an allocation failure
// leaves the count at 0.
void Kel_Channel::SetChildCreationCount(int count) noexcept {
    creations_.reset();
    creationCount_ = 0;
    if (count <= 0) return;
    creations_.reset(new (std::nothrow) ChildCreation[static_cast<std::size_t>(count)]());
    if (creations_) creationCount_ = count;
}

int Kel_Channel::GetChildCreationCount() const noexcept {
    return creationCount_;
}

// An index out of range is ignored.
void Kel_Channel::SetChildCreateType(ChildCreation creation, int index) noexcept {
    if (index < 0 || index >= creationCount_) return;
    creations_[static_cast<std::size_t>(index)] = creation;
}

const ChildCreation* Kel_Channel::GetChildCreateType(int index) const noexcept {
    if (index < 0 || index >= creationCount_) return nullptr;
    return &creations_[static_cast<std::size_t>(index)];
}

// A negative index returns at once, so the index -1 used by unkeyed links never matches them.
Kel_Channel* Kel_Channel::FindLink(const GUID& linkGuid, int index) const noexcept {
    if (index < 0) return nullptr;
    if (linkIndex_ != nullptr) {
        const auto kind = linkIndex_->kinds.find(linkGuid);
        if (kind == linkIndex_->kinds.end()) return nullptr;
        const auto it = kind->second.byIndex.find(index);
        return it != kind->second.byIndex.end() ? it->second : nullptr;
    }
    for (const Link& link : children_) {
        if (link.linkIndex == index && link.linkGuid == linkGuid) return link.child;
    }
    return nullptr;
}

// linkGuid is taken by value so that its address can be handed to the engine's report.
Kel_Channel* Kel_Channel::FindAndReportLink(GUID linkGuid, int index) const noexcept {
    Kel_Channel* found = FindLink(linkGuid, index);
    if (engine_ != nullptr && engine_->HasLookupObserver()) {
        engine_->ReportLookup(this, &linkGuid, index, found);
    }
    return found;
}

void Kel_Channel::ReportChildLookup(const GUID* linkGuid, int index,
                                    const Kel_Channel* found) const noexcept {
    engine_->ReportLookup(this, linkGuid, index, found);
}

void Kel_Channel::AddChannelGuidDepend(GUID guid, Kel_List* list) noexcept {
    if (list != nullptr) list->Add(guid);
}

Kel_Engine* Kel_Channel::GetEngine() const noexcept {
    return engine_;
}

// Records the engine's current render pass; ReleaseForPass puts back the never-rendered marker.
void Kel_Channel::HoldForPass() noexcept {
    if (engine_ != nullptr) lastRenderPass_ = engine_->GetRenderPass();
}

void Kel_Channel::ReleaseForPass() noexcept {
    lastRenderPass_ = kNeverRendered;
}

// ---- Host-side scene building ----

void Kel_Channel::SetChannelType(const ChannelType& type) noexcept {
    type_ = type;
}

int Kel_Channel::GetChannelInterfaceType() const noexcept {
    return interfaceType_;
}

// An unkeyed link has the null GUID and index -1, so FindLink never finds it and the LinkIndex
// leaves it out. The same child may be linked more than once.
bool Kel_Channel::LinkChild(Kel_Channel* child) {
    if (child == nullptr || child == this) return false;
    try {
        children_.push_back(Link{child, kGuidNull, -1});
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The index is built the first time the link count passes 16; once it exists, unkeyed links
    // add nothing to it.
    if (linkIndex_ == nullptr && children_.size() > kLinkIndexThreshold) RebuildLinkIndex();
    LinksChanged();
    return true;
}

bool Kel_Channel::LinkChild(Kel_Channel* child, const GUID& linkGuid) {
    // Takes the lowest free index for this GUID, so the duplicate check in the overload below
    // always passes.
    return LinkChild(child, linkGuid, LowestFreeIndex(linkGuid));
}

bool Kel_Channel::LinkChild(Kel_Channel* child, const GUID& linkGuid, int linkIndex) {
    if (child == nullptr || child == this || linkIndex < 0) return false;
    // The child's interface GUID must equal the link GUID.
    if (!(child->GetChannelType().interfaceGuid == linkGuid)) return false;
    // A GUID and index pair that is already taken is refused.
    if (FindLink(linkGuid, linkIndex) != nullptr) return false;
    try {
        children_.push_back(Link{child, linkGuid, linkIndex});
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (linkIndex_ != nullptr) {
        try {
            LinkIndex::Kind& kind = linkIndex_->kinds[linkGuid];
            kind.byIndex.emplace(linkIndex, child);
            // The hint advances only when this exact slot was the hint; later gaps are found by
            // LowestFreeIndex.
            if (kind.lowestFree == linkIndex) ++kind.lowestFree;
        } catch (const std::bad_alloc&) {
            linkIndex_.reset();  // only an accelerator: the links themselves are complete
        }
    } else if (children_.size() > kLinkIndexThreshold) {
        RebuildLinkIndex();
    }
    LinksChanged();
    return true;
}

int Kel_Channel::LowestFreeIndex(const GUID& linkGuid) const noexcept {
    if (linkIndex_ == nullptr) {
        // Without an index, each probe is a scan of children_.
        int index = 0;
        while (FindLink(linkGuid, index) != nullptr) ++index;
        return index;
    }
    const auto kind = linkIndex_->kinds.find(linkGuid);
    // A GUID with no links yet starts at index 0.
    if (kind == linkIndex_->kinds.end()) return 0;
    // Taken indices from the hint on sit next to each other in the ordered index; the hint
    // moves past them, so no later search walks them again.
    int& lowest = kind->second.lowestFree;
    auto it = kind->second.byIndex.lower_bound(lowest);
    while (it != kind->second.byIndex.end() && it->first == lowest) {
        ++lowest;
        ++it;
    }
    return lowest;
}

// At 16 links or fewer the channel keeps no index. Unkeyed links are skipped, and every hint
// restarts at 0.
void Kel_Channel::RebuildLinkIndex() noexcept {
    linkIndex_.reset();
    if (children_.size() <= kLinkIndexThreshold) return;
    try {
        auto index = std::make_unique<LinkIndex>();
        for (const Link& link : children_) {
            if (link.linkIndex < 0) continue;
            index->kinds[link.linkGuid].byIndex.emplace(link.linkIndex, link.child);
        }
        linkIndex_ = std::move(index);
    } catch (const std::bad_alloc&) {
        // Without the index the links are scanned: slower, never wrong.
    }
}

void Kel_Channel::LinksChanged() noexcept {
    if (owner_ != nullptr) owner_->LinksChanged();
}

// Removes every link to child and returns how many were removed. Each index entry it drops lowers
// the hint, so a freed index is handed out again: freeing 2 while the hint is 5 sets the hint to
// 2.
int Kel_Channel::UnlinkChild(const Kel_Channel* child) noexcept {
    const auto before = children_.size();
    const auto doomed = [child](const Link& link) { return link.child == child; };
    if (linkIndex_ != nullptr) {
        for (const Link& link : children_) {
            if (!doomed(link) || link.linkIndex < 0) continue;
            const auto kind = linkIndex_->kinds.find(link.linkGuid);
            if (kind == linkIndex_->kinds.end()) continue;
            kind->second.byIndex.erase(link.linkIndex);
            kind->second.lowestFree = std::min(kind->second.lowestFree, link.linkIndex);
        }
    }
    std::erase_if(children_, doomed);
    const auto removed = static_cast<int>(before - children_.size());
    if (removed > 0) LinksChanged();
    return removed;
}

// Rebuilds the index instead of editing it, which also drops the index once the count falls to 16
// or fewer.
int Kel_Channel::UnlinkChildren(const std::unordered_set<const Kel_Channel*>& doomed) noexcept {
    const auto before = children_.size();
    std::erase_if(children_, [&doomed](const Link& link) { return doomed.contains(link.child); });
    const auto removed = static_cast<int>(before - children_.size());
    if (removed > 0) {
        RebuildLinkIndex();
        LinksChanged();
    }
    return removed;
}

void Kel_Channel::UnlinkAllChildren() noexcept {
    if (children_.empty()) return;
    children_.clear();
    linkIndex_.reset();
    LinksChanged();
}

int Kel_Channel::GetChildCount() const noexcept {
    return static_cast<int>(children_.size());
}

// The position is the link's place in children_, which is insertion order with removed links
// closed up.
bool Kel_Channel::GetChildInfo(int position, ChildInfo* info) const noexcept {
    if (position < 0 || static_cast<std::size_t>(position) >= children_.size()) return false;
    if (info != nullptr) {
        const Link& link = children_[static_cast<std::size_t>(position)];
        *info = ChildInfo{position, link.linkGuid, link.linkIndex};
    }
    return true;
}
