/*
 * Owns the channels of a scene and evaluates them in dependency order. AddChannel takes ownership
 * and indexes each channel under its type GUID and, if different, its interface GUID, so
 * FindChannel can return the n-th channel of a kind; removal undoes both and drops the evaluation
 * order. RenderPass rebuilds lazily: PrepareScene runs one-time initialization and dependency
 * collection while the order is stale, OrderEvaluation reruns alone after LinksChanged, and each
 * channel in the order is then called once. A per-thread pointer names the current engine, which
 * CreateChannel sets while a factory runs.
 */
#include "corviel/engine.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "corviel/channel_kinds.h"
#include "corviel/kel_channel.h"

namespace {

// One per thread: the first engine built on a thread becomes current there, and destroying the
// current engine clears it.
thread_local Kel_Engine* currentEngine = nullptr;

template <class T>
Kel_Channel* MakeChannel() noexcept {
    return new (std::nothrow) T();
}

}  // namespace

// Polynomial hash with base 31 folded over Data1, Data2, Data3 and then each Data4 byte in order.
std::size_t Kel_Engine::GuidHash::operator()(const GUID& guid) const noexcept {
    std::size_t h = guid.Data1;
    h = h * 31u + guid.Data2;
    h = h * 31u + guid.Data3;
    for (std::uint8_t b : guid.Data4) h = h * 31u + b;
    return h;
}

Kel_Engine::Kel_Engine()
    : orderValid_(false),
      linksValid_(false),
      renderPass_(0),
      clock_(0),
      lookupObserver_(nullptr),
      lookupContext_(nullptr) {
    // Constant channels back the vector, scalar and indexed-matrix types, so CreateChannel can
    // build these kinds without any registration by the host.
    RegisterChannelType(MakeChannelType("Vector", kGuidVectorChannel, kGuidVectorChannel),
                        &MakeChannel<Kel_ConstantVectorChannel>);
    RegisterChannelType(MakeChannelType("Scalar", kGuidScalarChannel, kGuidScalarChannel),
                        &MakeChannel<Kel_ConstantScalarChannel>);
    RegisterChannelType(
        MakeChannelType("IndexedMatrix", kGuidIndexedMatrixChannel, kGuidIndexedMatrixChannel),
        &MakeChannel<Kel_ConstantIndexedMatrixChannel>);
    RegisterChannelType(MakeChannelType("Device", kGuidDeviceChannel, kGuidDeviceChannel),
                        &MakeChannel<Kel_DeviceChannel>);
    if (currentEngine == nullptr) currentEngine = this;
}

Kel_Engine::~Kel_Engine() {
    if (currentEngine == this) currentEngine = nullptr;
    // Reverse order of addition: a channel goes before the channels added ahead of it.
    while (!entries_.empty()) entries_.pop_back();
}

Kel_Engine* Kel_Engine::Current() noexcept {
    return currentEngine;
}

Kel_Engine* Kel_Engine::SetCurrent(Kel_Engine* engine) noexcept {
    Kel_Engine* previous = currentEngine;
    currentEngine = engine;
    return previous;
}

// ---- Channels ----

void Kel_Engine::Index(Kel_Channel* channel, const GUID& guid) {
    // Channels of one GUID keep the order they were added in, which gives FindChannel's index its
    // meaning.
    byGuid_[guid].push_back(channel);
}

void Kel_Engine::Unindex(Kel_Channel* channel, const GUID& guid) {
    const auto it = byGuid_.find(guid);
    if (it == byGuid_.end()) return;
    std::erase(it->second, channel);
    // An emptied list is erased so byGuid_ holds only GUIDs that still have channels.
    if (it->second.empty()) byGuid_.erase(it);
}

Kel_Channel* Kel_Engine::AddChannel(Kel_Channel* channel) {
    // Null and already-owned channels are refused, so one channel is never entered twice.
    if (channel == nullptr || owned_.contains(channel)) return nullptr;
    // The type is read once here and kept in the Entry; removal unindexes with these stored GUIDs,
    // not with a fresh GetChannelType.
    const ChannelType type = channel->GetChannelType();
    // Everything that may throw comes before anything changes for good. The
    // room grows geometrically: reserving one more each time would copy the
    // whole list on every add.
    if (entries_.size() == entries_.capacity()) {
        // With capacity 0 the first add reserves 16, then 32, 64 and so on, so the push_back below
        // does not need to reallocate.
        entries_.reserve(std::max<std::size_t>(16, 2 * entries_.capacity()));
    }
    owned_.insert(channel);
    try {
        Index(channel, type.typeGuid);
    } catch (...) {
        owned_.erase(channel);
        throw;
    }
    // Each catch undoes exactly the steps already taken, so a throw leaves owned_ and byGuid_ as
    // they were before the call.
    if (!(type.interfaceGuid == type.typeGuid)) {
        try {
            Index(channel, type.interfaceGuid);
        } catch (...) {
            Unindex(channel, type.typeGuid);
            owned_.erase(channel);
            throw;
        }
    }
    entries_.push_back(
        Entry{std::unique_ptr<Kel_Channel>(channel), type.typeGuid, type.interfaceGuid, {}, false});
    // The engine becomes the channel's owner only once every throwing step has passed.
    channel->owner_ = this;
    orderValid_ = false;
    return channel;
}

bool Kel_Engine::RemoveChannel(Kel_Channel* channel) {
    const int index = IndexOfChannel(channel);
    if (index < 0) return false;
    // Every channel, the removed one included, drops its links to it first, so no survivor keeps a
    // pointer to the destroyed channel.
    for (Entry& entry : entries_) entry.channel->UnlinkChild(channel);
    Entry& entry = entries_[static_cast<std::size_t>(index)];
    Unindex(channel, entry.typeGuid);
    if (!(entry.interfaceGuid == entry.typeGuid)) Unindex(channel, entry.interfaceGuid);
    // The channel stays alive in `doomed` until the function returns, so it is destroyed only
    // after it is out of the indexes and entries_.
    std::unique_ptr<Kel_Channel> doomed = std::move(entry.channel);
    owned_.erase(channel);
    // Erasing shifts every later entry down one, so positions returned earlier by IndexOfChannel
    // are stale after this.
    entries_.erase(entries_.begin() + index);
    orderValid_ = false;
    order_.clear();  // never leave a pointer to a destroyed channel behind
    cycleCuts_.clear();
    return true;
}

int Kel_Engine::RemoveChannels(const std::vector<Kel_Channel*>& channels) {
    // Everything that may throw comes first: the sets of doomed channels and of their GUIDs.
    std::unordered_set<const Kel_Channel*> doomed;
    // Duplicates and channels the engine does not own are dropped here: for {a, a, stranger} only
    // a is removed and 1 is returned.
    doomed.reserve(channels.size());
    for (Kel_Channel* channel : channels) {
        if (channel != nullptr && owned_.contains(channel)) doomed.insert(channel);
    }
    if (doomed.empty()) return 0;
    std::unordered_set<GUID, GuidHash> kinds;
    for (const Entry& entry : entries_) {
        if (!doomed.contains(entry.channel.get())) continue;
        kinds.insert(entry.typeGuid);
        // Both GUIDs go into the set; when they are equal the set keeps one, so each index list is
        // swept once.
        kinds.insert(entry.interfaceGuid);
    }
    std::vector<std::unique_ptr<Kel_Channel>> graveyard;
    graveyard.reserve(doomed.size());

    for (Entry& entry : entries_) {
        // Only survivors unlink; the doomed channels are about to be destroyed together.
        if (!doomed.contains(entry.channel.get())) entry.channel->UnlinkChildren(doomed);
    }
    for (const GUID& kind : kinds) {
        const auto it = byGuid_.find(kind);
        if (it == byGuid_.end()) continue;
        std::erase_if(it->second, [&doomed](const Kel_Channel* c) { return doomed.contains(c); });
        if (it->second.empty()) byGuid_.erase(it);
    }
    for (Entry& entry : entries_) {
        if (!doomed.contains(entry.channel.get())) continue;
        owned_.erase(entry.channel.get());
        graveyard.push_back(std::move(entry.channel));
    }
    // Entries whose channel was moved to the graveyard hold null, so this drops exactly the
    // removed ones and keeps the rest in order.
    std::erase_if(entries_, [](const Entry& entry) { return entry.channel == nullptr; });
    orderValid_ = false;
    order_.clear();
    cycleCuts_.clear();
    // As the engine's destructor does: a channel goes before the channels added ahead of it.
    while (!graveyard.empty()) graveyard.pop_back();
    return static_cast<int>(doomed.size());
}

int Kel_Engine::GetChannelCount() const noexcept {
    return static_cast<int>(entries_.size());
}

Kel_Channel* Kel_Engine::GetChannelAt(int index) const noexcept {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return nullptr;
    return entries_[static_cast<std::size_t>(index)].channel.get();
}

// The owned_ lookup turns away unknown pointers without a scan; only owned channels pay for the
// linear search.
int Kel_Engine::IndexOfChannel(const Kel_Channel* channel) const noexcept {
    if (channel == nullptr || !owned_.contains(channel)) return -1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].channel.get() == channel) return static_cast<int>(i);
    }
    return -1;
}

// `index` counts channels of this GUID in the order they were added, whether it matched as type or
// as interface GUID.
Kel_Channel* Kel_Engine::FindChannel(const GUID& guid, int index) const noexcept {
    if (index < 0) return nullptr;
    const auto it = byGuid_.find(guid);
    if (it == byGuid_.end() || static_cast<std::size_t>(index) >= it->second.size()) {
        return nullptr;
    }
    return it->second[static_cast<std::size_t>(index)];
}

// ---- Channel types ----

bool Kel_Engine::RegisterChannelType(const ChannelType& type, KelChannelFactory factory) {
    // A null factory is refused. Registering a typeGuid again replaces that record where it sits
    // instead of adding a second one.
    if (factory == nullptr) return false;
    for (Registered& r : types_) {
        if (r.type.typeGuid == type.typeGuid) {
            r = Registered{type, factory};
            return true;
        }
    }
    types_.push_back(Registered{type, factory});
    return true;
}

// The pointer points into types_, so a later registration that adds a type can invalidate it.
const ChannelType* Kel_Engine::FindChannelType(const GUID& typeGuid) const noexcept {
    for (const Registered& r : types_) {
        if (r.type.typeGuid == typeGuid) return &r.type;
    }
    return nullptr;
}

Kel_Channel* Kel_Engine::CreateChannel(const GUID& typeGuid) {
    const Registered* registered = nullptr;
    for (const Registered& r : types_) {
        if (r.type.typeGuid == typeGuid) registered = &r;
    }
    if (registered == nullptr) return nullptr;
    // The type is copied so nothing below relies on `registered` while the factory runs.
    const ChannelType type = registered->type;
    // The factory runs with this engine as current, so a channel constructor that asks for
    // Current() finds it; the previous engine is put back after.
    Kel_Engine* previous = SetCurrent(this);
    Kel_Channel* channel = registered->factory();
    SetCurrent(previous);
    if (channel == nullptr) return nullptr;
    // The registered type is stamped on before AddChannel, which reads it to index the channel.
    channel->SetChannelType(type);
    // If AddChannel throws, the guard deletes the channel; on success ownership is already with
    // the engine and the guard lets go.
    std::unique_ptr<Kel_Channel> guard(channel);
    AddChannel(channel);
    return guard.release();
}

// ---- Scene set-up and render passes ----

void Kel_Engine::PrepareScene() {
    // The initialized flag makes OneTimeInitialize run once per channel across repeated calls,
    // including channels added later.
    for (Entry& entry : entries_) {
        if (entry.initialized) continue;
        entry.initialized = true;
        entry.channel->OneTimeInitialize();
    }
    for (Entry& entry : entries_) {
        // Dependency lists are cleared and gathered again on every call, since OrderEvaluation
        // reads them.
        entry.dependencies.Clear();
        entry.channel->DoDependencyInit(&entry.dependencies);
    }
    OrderEvaluation();
    orderValid_ = true;
}

void Kel_Engine::OrderEvaluation() {
    const std::size_t n = entries_.size();
    // Channels of a type or kind that some channel depends on are brought up to date first.
    std::unordered_set<GUID, GuidHash> needed;
    for (const Entry& entry : entries_) {
        for (int i = 0; i < entry.dependencies.GetCount(); ++i) {
            needed.insert(entry.dependencies.GetAt(i));
        }
    }
    std::vector<std::size_t> roots;
    roots.reserve(n);
    // Roots are listed in two rounds: first channels whose type or interface GUID appears in some
    // dependency list, then all others, so the walk reaches the needed channels and their children
    // first.
    for (int early = 1; early >= 0; --early) {
        for (std::size_t i = 0; i < n; ++i) {
            const Entry& entry = entries_[i];
            const bool isNeeded =
                needed.contains(entry.typeGuid) || needed.contains(entry.interfaceGuid);
            if (isNeeded == (early == 1)) roots.push_back(i);
        }
    }
    std::unordered_map<const Kel_Channel*, std::size_t> slots;
    slots.reserve(n);
    // Maps a child pointer back to its entry position for the walk.
    for (std::size_t i = 0; i < n; ++i) slots.emplace(entries_[i].channel.get(), i);

    // Children before parents, by a depth-first walk with its own stack: chains of any length
    // cost heap, not the call stack. A link back to a channel still open on the walk closes a
    // cycle; that channel is cut (held at its last value until its turn in the pass).
    enum : unsigned char { kUnseen, kOpen, kDone };
    std::vector<unsigned char> state(n, kUnseen);
    std::vector<unsigned char> cut(n, 0);
    struct Frame {
        std::size_t slot;
        std::size_t next;  // position of the next link to follow
    };
    std::vector<Frame> stack;
    std::vector<std::size_t> sequence;
    sequence.reserve(n);
    for (const std::size_t root : roots) {
        if (state[root] != kUnseen) continue;
        state[root] = kOpen;
        stack.push_back(Frame{root, 0});
        while (!stack.empty()) {
            Frame& top = stack.back();
            const std::vector<Kel_Channel::Link>& links = entries_[top.slot].channel->children_;
            // With every link followed the channel is finished: recorded after all its children,
            // then popped.
            if (top.next == links.size()) {
                state[top.slot] = kDone;
                sequence.push_back(top.slot);
                stack.pop_back();
                continue;
            }
            // Children the engine does not own are left to their parents to ask.
            const auto found = slots.find(links[top.next++].child);
            // A child already done is skipped, as it is already earlier in the sequence.
            if (found == slots.end()) continue;
            const std::size_t child = found->second;
            if (state[child] == kUnseen) {
                state[child] = kOpen;
                stack.push_back(Frame{child, 0});  // `top` is stale from here
            } else if (state[child] == kOpen) {
                // Example: A links to B and B links to A, both roots. The walk opens A, then B;
                // B's link back to A finds A open, so A is cut. The sequence is B, A.
                cut[child] = 1;
            }
        }
    }

    std::vector<Step> order;
    order.reserve(n);
    std::vector<Kel_Channel*> cuts;
    for (const std::size_t slot : sequence) {
        Kel_Channel* channel = entries_[slot].channel.get();
        order.push_back(Step{channel, cut[slot] != 0});
        if (cut[slot] != 0) cuts.push_back(channel);
    }
    // The new order and cut list are built in full before being swapped in.
    order_.swap(order);
    cycleCuts_.swap(cuts);
    linksValid_ = true;
}

// The pointer points into entries_ and lasts only until channels are added or removed.
const Kel_List* Kel_Engine::GetDependencyList(const Kel_Channel* channel) const noexcept {
    const int index = IndexOfChannel(channel);
    if (index < 0) return nullptr;
    return &entries_[static_cast<std::size_t>(index)].dependencies;
}

void Kel_Engine::RenderPass() {
    if (!orderValid_) {
        PrepareScene();
    } else if (!linksValid_) {
        OrderEvaluation();
    }
    BeginRenderPass();
    // Every cut channel is held before any call, so in the A/B cycle B reads A's last value.
    for (Kel_Channel* channel : cycleCuts_) channel->HoldForPass();
    for (const Step& step : order_) {
        // A cut channel is released just before its own call, and from then on channels see its
        // new value.
        if (step.cutsCycle) step.channel->ReleaseForPass();
        step.channel->CallChannel();
    }
}

// Only the order is rebuilt on the next pass; initialization and dependency lists are kept.
void Kel_Engine::LinksChanged() noexcept {
    linksValid_ = false;
}

// Pre-increment: the first stamp is 1.
unsigned long Kel_Engine::NextTimeStamp() noexcept {
    return ++clock_;
}

void Kel_Engine::SetLookupObserver(KelLookupObserver observer, void* context) noexcept {
    lookupObserver_ = observer;
    lookupContext_ = context;
}

void Kel_Engine::ReportLookup(const Kel_Channel* parent, const GUID* linkGuid, int index,
                              const Kel_Channel* found) const noexcept {
    // Without an observer this does nothing.
    if (lookupObserver_ != nullptr) lookupObserver_(lookupContext_, parent, linkGuid, index, found);
}
