// The order of the virtual operations is fixed: modules call them by position. Under the
// Itanium C++ ABI (GCC and Clang on Linux) a pointer to a virtual member function encodes the
// vtable offset, so the slot of each operation can be checked directly.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host_test_support.h"

namespace {

#if defined(__GNUC__) && !defined(_WIN32)
// Slot decoding is enabled only for the Itanium member-pointer layout.
constexpr bool kItaniumAbi = true;

// The slot index of a virtual member function (0 and 1 are the destructor's two entries).
template <class F>
long Slot(F memfn) {
    // Mirrors the Itanium pointer to member function: a pointer or vtable offset, followed by a
    // this-adjustment.
    struct Rep {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    };
    static_assert(sizeof(F) == sizeof(Rep));
    Rep rep;
    // memcpy reads the representation without breaking aliasing rules.
    std::memcpy(&rep, &memfn, sizeof rep);
#if defined(__arm__) || defined(__aarch64__)
    // On ARM the virtual flag is the low bit of adj, and ptr holds the vtable byte offset.
    if ((rep.adj & 1) == 0) return -1;  // not virtual
    return static_cast<long>(rep.ptr / sizeof(void*));
#else
    if ((rep.ptr & 1) == 0) return -1;
    // Elsewhere the low bit of ptr marks a virtual function, and ptr - 1 is the byte offset. On
    // 64-bit, slot 2 gives ptr 17, and (17 - 1) / 8 = 2.
    return static_cast<long>((rep.ptr - 1) / sizeof(void*));
#endif
}
#else
// Under other ABIs Slot always returns -1 and the slot tests are skipped.
constexpr bool kItaniumAbi = false;
template <class F>
long Slot(F) {
    return -1;
}
#endif

#define SKIP_UNLESS_ITANIUM() \
    if (!kItaniumAbi) GTEST_SKIP() << "slot layout checked under the Itanium ABI only"

TEST(ChannelSlots, KelChannelOperationsInOrder) {
    SKIP_UNLESS_ITANIUM();
    // Slots 0 and 1: the destructor.
    EXPECT_EQ(Slot(&Kel_Channel::CallChannel), 2);
    EXPECT_EQ(Slot(&Kel_Channel::OneTimeInitialize), 3);
    EXPECT_EQ(Slot(&Kel_Channel::DoEvent), 4);
    EXPECT_EQ(Slot(&Kel_Channel::GetChannelType), 5);
    EXPECT_EQ(Slot(&Kel_Channel::SaveChannel), 6);
    EXPECT_EQ(Slot(&Kel_Channel::LoadChannel), 7);
    EXPECT_EQ(Slot(&Kel_Channel::SetChannelInterfaceType), 8);
    EXPECT_EQ(Slot(&Kel_Channel::GetChannelFromChannel), 9);
    EXPECT_EQ(Slot(&Kel_Channel::GetTimeStamp), 10);
    EXPECT_EQ(Slot(&Kel_Channel::SetTimeStamp), 11);
    EXPECT_EQ(Slot(&Kel_Channel::DoDependencyInit), 12);
}

TEST(ChannelSlots, ValueGetterIsTheFirstSlotAKindAdds) {
    SKIP_UNLESS_ITANIUM();
    // 13 is one past DoDependencyInit's slot 12, so each kind's additions begin right after
    // Kel_Channel's.
    constexpr long kFirstAdded = 13;
    EXPECT_EQ(Slot(&Rux_MatrixChannel::GetMatrix), kFirstAdded);
    EXPECT_EQ(Slot(&Rux_MatrixChannel::SetMatrix), kFirstAdded + 1);
    EXPECT_EQ(Slot(&Kel_VectorChannel::GetVector), kFirstAdded);
    EXPECT_EQ(Slot(&Kel_ScalarChannel::GetScalar), kFirstAdded);
    EXPECT_EQ(Slot(&Kel_IndexedMatrixChannel::GetMatrixForIndex), kFirstAdded);
    EXPECT_EQ(Slot(&Kel_DeviceChannel::GetDevice), kFirstAdded);
    EXPECT_EQ(Slot(&Kel_DeviceChannel::GetCameraMatrix), kFirstAdded + 1);
    // The device kind adds three operations of its own; its GetMatrix is the third, at 15.
    EXPECT_EQ(Slot(&Kel_DeviceChannel::GetMatrix), kFirstAdded + 2);
    // Overrides keep their base's slot.
    EXPECT_EQ(Slot(&Kel_ConstantVectorChannel::GetVector), kFirstAdded);
    // An override of a base operation stays in the base's slot, here SaveChannel at 6.
    EXPECT_EQ(Slot(&Kel_ConstantVectorChannel::SaveChannel), 6);
}

TEST(ChannelSlots, RenderDeviceOperationsInOrder) {
    SKIP_UNLESS_ITANIUM();
    // GetTransform and SetTransform sit at slots 2 and 3, in that order.
    EXPECT_EQ(Slot(&IRenderDevice::GetTransform), 2);
    EXPECT_EQ(Slot(&IRenderDevice::SetTransform), 3);
}

// Every operation dispatches to an override through a base pointer, and the destructor is
// virtual.
class Recorder : public Kel_Channel {
  public:
    // The log is not owned; it must outlive the Recorder because the destructor writes to it.
    explicit Recorder(std::vector<std::string>* log) : log_(log) {}
    // Logs "~" so the test can see this destructor run through a DllInterface pointer.
    ~Recorder() override {
        log_->push_back("~");
    }
    void CallChannel() override {
        log_->push_back("CallChannel");
    }
    void OneTimeInitialize() override {
        log_->push_back("OneTimeInitialize");
    }
    void DoEvent(int, unsigned long) override {
        log_->push_back("DoEvent");
    }
    ChannelType GetChannelType() override {
        log_->push_back("GetChannelType");
        // Forwards to the base so the caller gets a real type record.
        return Kel_Channel::GetChannelType();
    }
    bool SaveChannel(KelFileSaver&) override {
        log_->push_back("SaveChannel");
        return true;
    }
    bool LoadChannel(KelFileLoader&, Kel_ChannelGroup*) override {
        log_->push_back("LoadChannel");
        return true;
    }
    void SetChannelInterfaceType(int) override {
        log_->push_back("SetChannelInterfaceType");
    }
    Kel_Channel* GetChannelFromChannel(Kel_Channel*, ChildInfo*) override {
        log_->push_back("GetChannelFromChannel");
        return nullptr;
    }
    unsigned long GetTimeStamp() override {
        log_->push_back("GetTimeStamp");
        return 0;
    }
    void SetTimeStamp() override {
        log_->push_back("SetTimeStamp");
    }
    void DoDependencyInit(Kel_List*) override {
        log_->push_back("DoDependencyInit");
    }

  private:
    std::vector<std::string>* log_;
};

TEST(ChannelSlots, EveryOperationDispatchesThroughTheBase) {
    std::vector<std::string> log;
    // Held as DllInterface* and cast to Kel_Channel*, so every call and the delete go through base
    // pointers.
    DllInterface* object = new Recorder(&log);
    Kel_Channel* c = static_cast<Kel_Channel*>(object);
    KelFileSaver saver;
    KelFileLoader loader;
    c->CallChannel();
    c->OneTimeInitialize();
    c->DoEvent(1, 2);
    c->GetChannelType();
    c->SaveChannel(saver);
    c->LoadChannel(loader, nullptr);
    c->SetChannelInterfaceType(3);
    c->GetChannelFromChannel(nullptr, nullptr);
    c->GetTimeStamp();
    c->SetTimeStamp();
    c->DoDependencyInit(nullptr);
    // "~" is logged only if deleting through DllInterface reaches this override.
    delete object;
    const std::vector<std::string> expected = {"CallChannel",
                                               "OneTimeInitialize",
                                               "DoEvent",
                                               "GetChannelType",
                                               "SaveChannel",
                                               "LoadChannel",
                                               "SetChannelInterfaceType",
                                               "GetChannelFromChannel",
                                               "GetTimeStamp",
                                               "SetTimeStamp",
                                               "DoDependencyInit",
                                               "~"};
    // The log must match the call order exactly, showing that each call reached its override.
    EXPECT_EQ(log, expected);
}

}  // namespace
