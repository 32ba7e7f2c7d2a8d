// The engine: ownership, the channel lookup, channel types, scene preparation, render passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_test_support.h"

namespace {

// Logs what the engine calls on it, under a name.
class Logged : public Rux_MatrixChannel {
  public:
    // Both pointers are borrowed: `log` must outlive the channel, because the destructor writes to
    // it, and `dependsOn` must outlive every dependency collection. A null `dependsOn` declares no
    // dependency.
    Logged(std::vector<std::string>* log, std::string name, const GUID* dependsOn = nullptr)
        : log_(log), name_(std::move(name)), dependsOn_(dependsOn) {}
    // Records destruction so that tests can check the order in which the engine deletes its
    // channels.
    ~Logged() override {
        log_->push_back("~" + name_);
    }
    void CallChannel() override {
        log_->push_back("call " + name_);
    }
    void OneTimeInitialize() override {
        log_->push_back("init " + name_);
    }
    // Adds at most one GUID to the list the engine passes in. The "deps" entry is logged even when
    // nothing is added, so the log shows every collection.
    void DoDependencyInit(Kel_List* list) override {
        log_->push_back("deps " + name_);
        if (dependsOn_ != nullptr) AddChannelGuidDepend(*dependsOn_, list);
    }

  private:
    std::vector<std::string>* log_;
    std::string name_;
    const GUID* dependsOn_;
};

// Each index counts only channels whose type or interface matches, in order of addition. `op` has
// type MatrixOperator and interface MatrixChannel, so it is matrix channel 1 (after `m`) and
// matrix operator 0. Device channels are `d0` at 0 and `d1` at 1; index 2 and -1 find nothing.
TEST(Engine, FindChannelByTypeOrInterfaceInOrderOfAddition) {
    Kel_Engine engine;
    EXPECT_EQ(engine.FindChannel(kGuidDeviceChannel, 0), nullptr);
    auto* d0 = engine.Create<Kel_DeviceChannel>();
    auto* m = engine.Create<Rux_MatrixChannel>();
    auto* d1 = engine.Create<Kel_DeviceChannel>();
    // The kind is read when the channel is added.
    auto* op = new Rux_MatrixChannel();
    // This must come before AddChannel, since the engine reads the kind when the channel is added.
    op->SetChannelType(MakeChannelType("MatrixOperator", kGuidMatrixOperator, kGuidMatrixChannel));
    ASSERT_EQ(engine.AddChannel(op), op);

    EXPECT_EQ(engine.FindChannel(kGuidDeviceChannel, 0), d0);
    EXPECT_EQ(engine.FindChannel(kGuidDeviceChannel, 1), d1);
    EXPECT_EQ(engine.FindChannel(kGuidDeviceChannel, 2), nullptr);
    EXPECT_EQ(engine.FindChannel(kGuidDeviceChannel, -1), nullptr);
    EXPECT_EQ(engine.FindChannel(kGuidMatrixChannel, 0), m);
    EXPECT_EQ(engine.FindChannel(kGuidMatrixChannel, 1), op);
    EXPECT_EQ(engine.FindChannel(kGuidMatrixOperator, 0), op);
    EXPECT_EQ(engine.FindChannel(kGuidScalarChannel, 0), nullptr);
}

// Null and an already owned channel are both refused with null, and the count stays at 1.
TEST(Engine, AddChannelRefusesNullAndChannelsAlreadyOwned) {
    Kel_Engine engine;
    auto* m = engine.Create<Rux_MatrixChannel>();
    EXPECT_EQ(engine.AddChannel(nullptr), nullptr);
    EXPECT_EQ(engine.AddChannel(m), nullptr);
    EXPECT_EQ(engine.GetChannelCount(), 1);
    EXPECT_EQ(engine.GetChannelAt(0), m);
    EXPECT_EQ(engine.GetChannelAt(1), nullptr);
    EXPECT_EQ(engine.IndexOfChannel(m), 0);
    // A stack object the engine never owned: it is neither indexed nor removed, so the engine does
    // not try to delete it.
    Rux_MatrixChannel notOwned;
    EXPECT_EQ(engine.IndexOfChannel(&notOwned), -1);
    EXPECT_FALSE(engine.RemoveChannel(&notOwned));
}

// The test requires that `current`, constructed first, is reported as current. Creating through
// `target` binds the new channel to `target` without changing that, both for Create and for
// CreateChannel.
TEST(Engine, CreateBindsTheNewChannelToThisEngine) {
    Kel_Engine current;
    Kel_Engine target;
    ASSERT_EQ(Kel_Engine::Current(), &current);
    auto* c = target.Create<Rux_MatrixChannel>();
    EXPECT_EQ(c->GetEngine(), &target);
    EXPECT_EQ(Kel_Engine::Current(), &current);
    Kel_Channel* v = target.CreateChannel(kGuidVectorChannel);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetEngine(), &target);
    EXPECT_EQ(Kel_Engine::Current(), &current);
}

TEST(Engine, CreateChannelUsesTheRegisteredTypeRecord) {
    Kel_Engine engine;
    struct Case {
        GUID type;
        GUID kind;
    };
    // For each built-in type, the created channel's interface GUID equals its type GUID.
    const Case builtins[] = {
        {kGuidVectorChannel, kGuidVectorChannel},
        {kGuidScalarChannel, kGuidScalarChannel},
        {kGuidIndexedMatrixChannel, kGuidIndexedMatrixChannel},
        {kGuidDeviceChannel, kGuidDeviceChannel},
    };
    for (const Case& c : builtins) {
        Kel_Channel* channel = engine.CreateChannel(c.type);
        ASSERT_NE(channel, nullptr);
        EXPECT_TRUE(channel->GetChannelType().interfaceGuid == c.kind);
    }
    // The matrix channel belongs to the sibling module, which registers it.
    EXPECT_EQ(engine.CreateChannel(kGuidMatrixChannel), nullptr);
    // Creation by matrix GUID only works after this registration.
    ASSERT_TRUE(Rux_MatrixChannel::RegisterType(engine));
    EXPECT_NE(engine.CreateChannel(kGuidMatrixChannel), nullptr);

    // A module's type: its factory makes the object, the engine stamps the module's record.
    const ChannelType moduleType =
        MakeChannelType("MatrixOperator", kGuidMatrixOperator, kGuidMatrixChannel);
    // The factory makes a plain matrix channel, yet the created channel reports the module's name
    // and type GUID. The record given here is what the channel carries, and FindChannel finds it
    // under the operator GUID.
    ASSERT_TRUE(engine.RegisterChannelType(moduleType, &Rux_MatrixChannel::Create));
    Kel_Channel* op = engine.CreateChannel(kGuidMatrixOperator);
    ASSERT_NE(op, nullptr);
    EXPECT_STREQ(op->GetChannelType().name, "MatrixOperator");
    EXPECT_TRUE(op->GetChannelType().typeGuid == kGuidMatrixOperator);
    EXPECT_EQ(engine.FindChannel(kGuidMatrixOperator, 0), op);
    ASSERT_NE(engine.FindChannelType(kGuidMatrixOperator), nullptr);

    // A registration without a factory is refused.
    EXPECT_FALSE(engine.RegisterChannelType(moduleType, nullptr));
    // An unregistered GUID creates nothing.
    EXPECT_EQ(engine.CreateChannel(kGuidWildcard), nullptr);
    // A factory that yields nothing.
    ASSERT_TRUE(engine.RegisterChannelType(MakeChannelType("Nothing", kGuidWildcard, kGuidWildcard),
                                           []() -> Kel_Channel* { return nullptr; }));
    // When the factory returns null, no channel is added: the count before and after is the same.
    const int before = engine.GetChannelCount();
    EXPECT_EQ(engine.CreateChannel(kGuidWildcard), nullptr);
    EXPECT_EQ(engine.GetChannelCount(), before);
}

TEST(Engine, RemoveChannelUnlinksItEverywhere) {
    Kel_Engine engine;
    auto* parent = engine.Create<Rux_MatrixChannel>();
    auto* other = engine.Create<Rux_MatrixChannel>();
    auto* child = engine.Create<Rux_MatrixChannel>();
    // The child is linked to two parents, once under a link GUID and once without one. Removal
    // must clear both links.
    ASSERT_TRUE(parent->LinkChild(child, kGuidMatrixChannel));
    ASSERT_TRUE(other->LinkChild(child));
    ASSERT_TRUE(engine.RemoveChannel(child));
    EXPECT_EQ(parent->GetChildCount(), 0);
    EXPECT_EQ(other->GetChildCount(), 0);
    // After removal only two matrix channels remain, at indexes 0 and 1.
    EXPECT_EQ(engine.FindChannel(kGuidMatrixChannel, 2), nullptr);
    EXPECT_EQ(engine.GetChannelCount(), 2);
    // This pass would touch the removed child if any link to it survived.
    engine.RenderPass();  // nothing dangles
}

TEST(Engine, RemoveChannelsUnlinksThemEverywhereAndDestroysLastAddedFirst) {
    std::vector<std::string> log;
    Kel_Engine engine;
    auto* a = engine.Create<Logged>(&log, "a");
    auto* b = engine.Create<Logged>(&log, "b");
    auto* c = engine.Create<Logged>(&log, "c");
    auto* d = engine.Create<Logged>(&log, "d");
    ASSERT_TRUE(a->LinkChild(b, kGuidMatrixChannel));
    ASSERT_TRUE(a->LinkChild(d));
    ASSERT_TRUE(d->LinkChild(c));
    ASSERT_TRUE(b->LinkChild(c));
    engine.RenderPass();
    Rux_MatrixChannel notOwned;
    log.clear();
    // Null, the unowned channel and the repeated `b` are skipped, so 2 are removed. `c` was added
    // after `b`, so it is destroyed first.
    EXPECT_EQ(engine.RemoveChannels({c, nullptr, b, &notOwned, b}), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"~c", "~b"}));
    EXPECT_EQ(engine.GetChannelCount(), 2);
    // Removal closes the gap: `d` moves from index 3 to index 1.
    EXPECT_EQ(engine.IndexOfChannel(d), 1);
    EXPECT_EQ(engine.FindChannel(kGuidMatrixChannel, 1), d);
    EXPECT_EQ(engine.FindChannel(kGuidMatrixChannel, 2), nullptr);
    EXPECT_EQ(a->GetChildCount(), 1);
    EXPECT_EQ(a->GetChild(0), d);
    // `d` loses its link to `c`, and `a` loses its link to `b`.
    EXPECT_EQ(d->GetChildCount(), 0);
    EXPECT_EQ(engine.RemoveChannels({&notOwned}), 0);
    log.clear();
    engine.RenderPass();  // nothing dangles
    // The next pass collects dependencies again without initialising again. It then calls `d`
    // before its parent `a`.
    EXPECT_EQ(log, (std::vector<std::string>{"deps a", "deps d", "call d", "call a"}));
}

// `log` lives outside the block so that it outlives the engine. `b`, added last, is destroyed
// first.
TEST(Engine, DestroysItsChannelsThroughTheVirtualDestructor) {
    std::vector<std::string> log;
    {
        Kel_Engine engine;
        engine.Create<Logged>(&log, "a");
        engine.AddChannel(new Logged(&log, "b"));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"~b", "~a"}));
}

// Initialisation happens once per channel, while dependency collection runs on every PrepareScene,
// in order of addition.
TEST(Engine, PrepareSceneInitialisesOnceAndCollectsDependencies) {
    std::vector<std::string> log;
    Kel_Engine engine;
    auto* a = engine.Create<Logged>(&log, "a", &kGuidDeviceChannel);
    auto* b = engine.Create<Logged>(&log, "b");
    engine.PrepareScene();
    engine.PrepareScene();
    EXPECT_EQ(log, (std::vector<std::string>{"init a", "init b", "deps a", "deps b", "deps a",
                                             "deps b"}));
    const Kel_List* deps = engine.GetDependencyList(a);
    ASSERT_NE(deps, nullptr);
    // Lists are rebuilt, not appended to, on each preparation.
    ASSERT_EQ(deps->GetCount(), 1);
    EXPECT_TRUE(deps->GetAt(0) == kGuidDeviceChannel);
    EXPECT_EQ(engine.GetDependencyList(b)->GetCount(), 0);
    Rux_MatrixChannel notOwned;
    // A channel the engine does not own has no list.
    EXPECT_EQ(engine.GetDependencyList(&notOwned), nullptr);
}

// `op1` and `op2` depend on the device GUID, so `device` is called first. The others follow in
// order of addition. The first RenderPass also prepares the scene and advances the pass counter by
// one.
TEST(Engine, RenderPassCallsDependedUponChannelsFirst) {
    std::vector<std::string> log;
    Kel_Engine engine;
    engine.Create<Logged>(&log, "op1", &kGuidDeviceChannel);
    engine.Create<Logged>(&log, "plain");
    auto* device = new Logged(&log, "device");
    device->SetChannelType(MakeChannelType("Device", kGuidDeviceChannel, kGuidDeviceChannel));
    engine.AddChannel(device);
    engine.Create<Logged>(&log, "op2", &kGuidDeviceChannel);
    log.clear();

    const std::uint64_t before = engine.GetRenderPass();
    engine.RenderPass();
    EXPECT_EQ(engine.GetRenderPass(), before + 1);
    EXPECT_EQ(log, (std::vector<std::string>{"init op1", "init plain", "init device", "init op2",
                                             "deps op1", "deps plain", "deps device", "deps op2",
                                             "call device", "call op1", "call plain", "call op2"}));
    log.clear();
    // Initialisation and collection are not repeated.
    engine.RenderPass();  // prepared already: only the calls
    EXPECT_EQ(log, (std::vector<std::string>{"call device", "call op1", "call plain", "call op2"}));
}

// Trace: `top` depends on `device`, so `device`'s subtree comes first: `leaf`, then `right`, then
// `device`. Next comes `top`'s subtree, where only `left` is still uncalled, then `top` itself.
// `stranger` is not owned by the engine and never appears in the log.
TEST(Engine, RenderPassCallsChildrenBeforeTheirParents) {
    std::vector<std::string> log;
    Kel_Engine engine;
    auto* top = engine.Create<Logged>(&log, "top", &kGuidDeviceChannel);
    auto* left = engine.Create<Logged>(&log, "left");
    auto* device = new Logged(&log, "device");
    device->SetChannelType(MakeChannelType("Device", kGuidDeviceChannel, kGuidDeviceChannel));
    engine.AddChannel(device);
    auto* right = engine.Create<Logged>(&log, "right");
    auto* leaf = engine.Create<Logged>(&log, "leaf");
    Logged stranger(&log, "stranger");  // not the engine's: left to its parent to ask
    ASSERT_TRUE(top->LinkChild(left));
    ASSERT_TRUE(top->LinkChild(right, kGuidMatrixChannel));
    ASSERT_TRUE(left->LinkChild(leaf));
    ASSERT_TRUE(left->LinkChild(&stranger));
    ASSERT_TRUE(right->LinkChild(leaf));
    ASSERT_TRUE(device->LinkChild(right));  // a depended-upon channel's children go first
    engine.PrepareScene();
    log.clear();
    engine.RenderPass();
    EXPECT_EQ(log, (std::vector<std::string>{"call leaf", "call right", "call device", "call left",
                                             "call top"}));
    // New links reorder the next pass (without preparing the scene again).
    ASSERT_TRUE(leaf->LinkChild(top));  // a cycle: cut where the walk closes it
    // Returns the number of links removed: one here.
    ASSERT_EQ(device->UnlinkChild(right), 1);
    log.clear();
    engine.RenderPass();
    EXPECT_EQ(log, (std::vector<std::string>{"call device", "call leaf", "call left", "call right",
                                             "call top"}));
}

TEST(Engine, RenderPassEvaluatesEachChannelOncePerPass) {
    // A product chain: every channel asks its children, yet each computes once per pass.
    struct Counting : Rux_MatrixChannel {
        int computed = 0;
        MXMATRIX GetMatrix() override {
            if (CheckRenderCount()) {
                ++computed;
                // The loop ends when GetChild returns null past the last child.
                for (int i = 0; GetChild(i) != nullptr; ++i) {
                    static_cast<Rux_MatrixChannel*>(GetChild(i))->GetMatrix();
                }
            }
            return Rux_MatrixChannel::GetMatrix();
        }
    };
    Kel_Engine engine;
    auto* leaf = engine.Create<Counting>();
    auto* mid = engine.Create<Counting>();
    auto* root = engine.Create<Counting>();
    ASSERT_TRUE(mid->LinkChild(leaf, kGuidMatrixChannel));
    ASSERT_TRUE(root->LinkChild(mid, kGuidMatrixChannel));
    ASSERT_TRUE(root->LinkChild(leaf, kGuidMatrixChannel));
    // Three passes check that the count grows by exactly one per pass for every channel.
    for (int pass = 1; pass <= 3; ++pass) {
        engine.RenderPass();
        EXPECT_EQ(leaf->computed, pass);
        EXPECT_EQ(mid->computed, pass);
        EXPECT_EQ(root->computed, pass);
    }
}

}  // namespace

namespace {

// One observed lookup. `byGuid` is false for a lookup by position, and then `linkGuid` holds
// kGuidNull.
struct Lookup {
    const Kel_Channel* parent;
    bool byGuid;
    GUID linkGuid;
    int index;
    const Kel_Channel* found;
};

// The observer callback. `context` is the vector given to SetLookupObserver, and `linkGuid` is
// null for a lookup by position.
void Record(void* context, const Kel_Channel* parent, const GUID* linkGuid, int index,
            const Kel_Channel* found) {
    static_cast<std::vector<Lookup>*>(context)->push_back(Lookup{
        parent, linkGuid != nullptr, linkGuid != nullptr ? *linkGuid : kGuidNull, index, found});
}

TEST(Engine, LookupObserverSeesEachChildLookupInOrder) {
    Kel_Engine engine;
    auto* parent = engine.Create<Rux_MatrixChannel>();
    auto* m = engine.Create<Rux_MatrixChannel>();
    auto* v = engine.Create<Kel_ConstantVectorChannel>();
    ASSERT_TRUE(parent->LinkChild(m, kGuidMatrixChannel));
    ASSERT_TRUE(parent->LinkChild(v, kGuidVectorChannel));
    std::vector<Lookup> seen;
    seen.reserve(8);
    engine.SetLookupObserver(&Record, &seen);
    // Linking and saving look nothing up.
    ASSERT_TRUE(parent->LinkChild(m, kGuidMatrixChannel));
    KelFileSaver saver;
    ASSERT_TRUE(engine.SaveScene(saver));
    ASSERT_TRUE(seen.empty());

    // By vector GUID, index 0: found `v`.
    parent->GetChildFromLinkGuid(kGuidVectorChannel, 0);
    // By matrix GUID, index 2: nothing found, and the failed lookup is still reported.
    parent->GetChildFromLinkGuid(kGuidMatrixChannel, 2);
    // By position 0: found `m`, recorded with `byGuid` false.
    parent->GetChild(0);
    parent->GetChild(-1);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[0].byGuid && seen[0].linkGuid == kGuidVectorChannel);
    EXPECT_EQ(seen[0].index, 0);
    EXPECT_EQ(seen[0].found, v);
    EXPECT_EQ(seen[0].parent, parent);
    EXPECT_TRUE(seen[1].byGuid && seen[1].linkGuid == kGuidMatrixChannel);
    EXPECT_EQ(seen[1].index, 2);
    EXPECT_EQ(seen[1].found, nullptr);
    EXPECT_FALSE(seen[2].byGuid);
    EXPECT_EQ(seen[2].found, m);
    EXPECT_EQ(seen[3].index, -1);
    EXPECT_EQ(seen[3].found, nullptr);

    // Clearing the observer stops reporting; the count stays at four.
    engine.SetLookupObserver(nullptr, nullptr);
    parent->GetChild(0);
    EXPECT_EQ(seen.size(), 4u);
}

}  // namespace
