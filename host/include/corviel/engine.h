// Kel_Engine: owns the channels of a scene, looks channels up, runs render passes, and
// saves and loads whole scenes.
#ifndef CORVIEL_ENGINE_H
#define CORVIEL_ENGINE_H

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "corviel/channel_type.h"
#include "corviel/export.h"
#include "corviel/guid.h"
#include "corviel/kel_list.h"

class Kel_Channel;
class KelFileLoader;
class KelFileSaver;

// Creates a channel of a registered type, as a module's InitDLL does; null on failure.
using KelChannelFactory = Kel_Channel* (*)();

// Sees each child lookup of a channel bound to the engine: `linkGuid` is null for GetChild(index),
// `found` is what the lookup returns. For tests and diagnostics; must not call back into lookups.
using KelLookupObserver = void (*)(void* context, const Kel_Channel* parent, const GUID* linkGuid,
                                   int index, const Kel_Channel* found);

// One engine per scene. Channels constructed on a thread bind to the engine current on that
// thread: an engine makes itself current at construction when none is, and stops being
// current at destruction; SetCurrent switches explicitly. Not thread-safe: one thread at a
// time, as the channels themselves.
class CORVIEL_API Kel_Engine {
  public:
    // Registers the host's own types: vector, scalar and indexed matrix constants and the
    // device channel (the matrix channel is the sibling module's: Rux_MatrixChannel::RegisterType).
    Kel_Engine();
    Kel_Engine(const Kel_Engine&) = delete;
    Kel_Engine& operator=(const Kel_Engine&) = delete;
    // Destroys every channel it owns, through the virtual destructor.
    ~Kel_Engine();

    // The engine current on the calling thread, or null.
    static Kel_Engine* Current() noexcept;
    // Makes `engine` (may be null) current on the calling thread; returns the previous one.
    static Kel_Engine* SetCurrent(Kel_Engine* engine) noexcept;

    // ---- Channels ----

    // Takes ownership of `channel` (as returned by a module's InitDLL). Its type and interface
    // GUID, as GetChannelType reports them now, index it for FindChannel. Returns `channel`,
    // or null (and takes nothing) for null or a channel already owned. Throws std::bad_alloc,
    // owning nothing, when out of memory.
    Kel_Channel* AddChannel(Kel_Channel* channel);
    // Constructs a T with this engine current, and adds it.
    template <class T, class... Args>
    T* Create(Args&&... args) {
        Kel_Engine* previous = SetCurrent(this);
        std::unique_ptr<T> channel;
        try {
            channel = std::make_unique<T>(std::forward<Args>(args)...);
        } catch (...) {
            SetCurrent(previous);
            throw;
        }
        SetCurrent(previous);
        AddChannel(channel.get());  // owns it from here on (or throws, owning nothing)
        return channel.release();
    }
    // Unlinks `channel` from every owned channel and destroys it; false if not owned.
    bool RemoveChannel(Kel_Channel* channel);
    // RemoveChannel for many at once, in time linear in the channels and links: the owned
    // ones among `channels` are unlinked everywhere, then destroyed, last added first; the
    // others are ignored. Number removed. Throws std::bad_alloc, removing nothing, when out
    // of memory.
    int RemoveChannels(const std::vector<Kel_Channel*>& channels);
    int GetChannelCount() const noexcept;
    // Owned channel `index` in order of addition, or null.
    Kel_Channel* GetChannelAt(int index) const noexcept;
    // Position of `channel` among the owned channels, or -1.
    int IndexOfChannel(const Kel_Channel* channel) const noexcept;

    // The channel lookup: the index-th owned channel (order of addition) whose type GUID or
    // interface GUID is `guid`; null if there is none. Allocates nothing.
    Kel_Channel* FindChannel(const GUID& guid, int index) const noexcept;

    // ---- Channel types ----

    // Makes `type` creatable by CreateChannel and loadable from scene files; replaces an
    // earlier registration of the same type GUID. False for a null factory.
    bool RegisterChannelType(const ChannelType& type, KelChannelFactory factory);
    // Calls the factory of `typeGuid` with this engine current, sets the channel's type
    // record to the registered one, and adds it. Null for an unknown type or a failing factory.
    Kel_Channel* CreateChannel(const GUID& typeGuid);
    // The registered record for `typeGuid`, or null.
    const ChannelType* FindChannelType(const GUID& typeGuid) const noexcept;

    // ---- Scene set-up and render passes ----

    // Calls OneTimeInitialize on channels not yet initialised, then DoDependencyInit on every
    // channel with a freshly cleared dependency list, and fixes the evaluation order.
    void PrepareScene();
    // The list the last PrepareScene gave `channel`, or null if not owned/prepared.
    const Kel_List* GetDependencyList(const Kel_Channel* channel) const noexcept;

    // Starts a new render pass: every channel's render-count check answers true once more.
    void BeginRenderPass() noexcept {
        ++renderPass_;
    }
    // Number of the current pass (0 before the first BeginRenderPass). Inline: every
    // render-count check asks.
    std::uint64_t GetRenderPass() const noexcept {
        return renderPass_;
    }
    // BeginRenderPass, then CallChannel on every channel, each after its owned children, so
    // that a parent finds their values computed for the pass and evaluation never recurses
    // down a chain. Apart from that: first those whose type or interface GUID some channel
    // depends on, then the rest, each group in order of addition. A cycle of links is cut
    // where the walk closes it: the parent there reads its child's value of the previous pass
    // (each channel still computes once a pass). Prepares the scene first if channels were
    // added or removed since, and orders it again if links of owned channels changed;
    // otherwise allocates nothing.
    void RenderPass();

    // The next value of the engine's change clock (for Kel_Channel::SetTimeStamp).
    unsigned long NextTimeStamp() noexcept;

    // Installs the lookup observer (null removes it). Lookups stay allocation-free.
    void SetLookupObserver(KelLookupObserver observer, void* context) noexcept;

    // ---- Scenes ----

    // One channel section per channel (in order), then one "LINK" block per child link.
    bool SaveScene(KelFileSaver& saver);
    // SaveScene into a new saver, then KelFileSaver::SaveToFile.
    bool SaveSceneToFile(const char* path);
    // Creates a channel for each section (by the type GUID of its base block), loads it, and
    // restores the links. All or nothing: on failure the engine is left as it was.
    bool LoadScene(KelFileLoader& loader);
    bool LoadSceneFromFile(const char* path);

  private:
    friend class Kel_Channel;  // reports its lookups and its link changes

    // Checked before ReportLookup, which stays out of the lookups' way when nobody observes.
    bool HasLookupObserver() const noexcept {
        return lookupObserver_ != nullptr;
    }
    void ReportLookup(const Kel_Channel* parent, const GUID* linkGuid, int index,
                      const Kel_Channel* found) const noexcept;
    void LinksChanged() noexcept;
    // The evaluation order of RenderPass, from the dependency lists and the links.
    void OrderEvaluation();

    struct Entry {
        std::unique_ptr<Kel_Channel> channel;
        GUID typeGuid;
        GUID interfaceGuid;
        Kel_List dependencies;
        bool initialized;
    };
    struct Registered {
        ChannelType type;
        KelChannelFactory factory;
    };
    struct GuidHash {
        std::size_t operator()(const GUID& guid) const noexcept;
    };

    void Index(Kel_Channel* channel, const GUID& guid);
    void Unindex(Kel_Channel* channel, const GUID& guid);

    std::vector<Entry> entries_;
    std::unordered_set<const Kel_Channel*> owned_;
    std::unordered_map<GUID, std::vector<Kel_Channel*>, GuidHash> byGuid_;
    std::vector<Registered> types_;
    struct Step {
        Kel_Channel* channel;
        bool cutsCycle;  // read at the previous pass's value by the parent closing a cycle
    };
    std::vector<Step> order_;              // evaluation order of RenderPass
    std::vector<Kel_Channel*> cycleCuts_;  // the channels marked cutsCycle
    bool orderValid_;                      // false: PrepareScene before the next pass
    bool linksValid_;                      // false: the order before the next pass
    std::uint64_t renderPass_;
    unsigned long clock_;
    KelLookupObserver lookupObserver_;
    void* lookupContext_;
};

#endif
