// Saving and loading the operation type through the host's tagged file: the
// MAOT block after the base data, values of any int, and the failures.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "operator_scene.h"
#include "test_support.h"

namespace {

using Image = std::vector<unsigned char>;

// Offset of the first block header with `tag` in an image, or npos.
std::size_t FindTag(const Image& image, const char* tag) {
    // Compares exactly four bytes of `tag`. The first match anywhere in the image wins, and the
    // search is not limited to block boundaries.
    const auto it = std::search(image.begin(), image.end(), tag, tag + 4);
    return it == image.end() ? std::string::npos : static_cast<std::size_t>(it - image.begin());
}

// Assembles four bytes little-endian; for example, bytes 07 00 00 00 give 7. The caller must make
// sure at + 3 is inside the image.
std::uint32_t Le32At(const Image& image, std::size_t at) {
    return static_cast<std::uint32_t>(image[at]) | static_cast<std::uint32_t>(image[at + 1]) << 8 |
           static_cast<std::uint32_t>(image[at + 2]) << 16 |
           static_cast<std::uint32_t>(image[at + 3]) << 24;
}

class Persistence : public plugintest::OperatorScene {
  protected:
    // The operator saved in a channel section, as the engine saves scenes.
    Image Save(Rux_MatrixOperator& op) {
        KelFileSaver saver;
        // Goes through the operator's own SaveChannel override, which the round-trip test expects
        // to write the base block followed by MAOT.
        EXPECT_TRUE(saver.SaveChannelSection(op));
        EXPECT_TRUE(saver.Finish());
        return saver.GetBytes();
    }
    // A section holding the operator's base data and whatever `extra` adds.
    template <class Extra>
    Image SaveBasePlus(Rux_MatrixOperator& op, Extra extra) {
        KelFileSaver saver;
        EXPECT_TRUE(saver.BeginChannel());
        // The qualified call runs only Kel_Channel's SaveChannel and skips the operator's
        // override. The section therefore holds base data with no MAOT block unless `extra` writes
        // one.
        EXPECT_TRUE(op.Kel_Channel::SaveChannel(saver));
        extra(saver);
        EXPECT_TRUE(saver.EndChannel());
        EXPECT_TRUE(saver.Finish());
        return saver.GetBytes();
    }
    bool Load(Rux_MatrixOperator& op, const Image& image) {
        KelFileLoader loader(image.data(), image.size());
        // Reports the loader's result for the whole section; the operator's fields are checked
        // separately by the callers.
        return loader.LoadChannelSection(op, nullptr);
    }
};

class OperationTypeRoundTrip : public Persistence, public ::testing::WithParamInterface<int> {};

TEST_P(OperationTypeRoundTrip, SurvivesSaveAndLoadUnchanged) {
    const int value = GetParam();
    // The operator is created with the parameter as its type, so the save carries exactly this
    // value.
    Rux_MatrixOperator* saved = NewOperator(value);
    const Image image = Save(*saved);

    // Base block first, then MAOT: size 4, the value little-endian.
    const std::size_t base = FindTag(image, "BASE");
    const std::size_t maot = FindTag(image, "MAOT");
    ASSERT_NE(base, std::string::npos);
    ASSERT_NE(maot, std::string::npos);
    EXPECT_LT(base, maot);
    // A block is a 4-byte tag, a 4-byte size and then its data. The size sits at maot + 4, the
    // value at maot + 8, and the block ends at maot + 12, which must be the image's end.
    ASSERT_EQ(maot + 12, image.size());  // the last block of the file
    EXPECT_EQ(Le32At(image, maot + 4), 4u);
    // For -1 the bytes are FF FF FF FF, and Le32At gives 0xFFFFFFFF, which equals
    // static_cast<uint32_t>(-1).
    EXPECT_EQ(Le32At(image, maot + 8), static_cast<std::uint32_t>(value));

    // Starts at 1, which is not among the parameters, so a matching type after loading can only
    // have come from the file.
    Rux_MatrixOperator* loaded = NewOperator(1);
    EXPECT_TRUE(Load(*loaded, image));
    EXPECT_EQ(loaded->GetOperationType(), value);
}

// Besides in-range codes, the values 0, -1, 24, 100 and the int extremes must come back unchanged
// too.
INSTANTIATE_TEST_SUITE_P(Values, OperationTypeRoundTrip,
                         ::testing::Values(7, 0, 23, 12, -1, 24, 100, INT_MIN, INT_MAX),
                         [](const auto& p) { return "Type" + mxtest::NumberName(p.param); });

struct ExtraBlock {
    const char* name;
    const char* tag;
    std::vector<unsigned char> data;
};
void PrintTo(const ExtraBlock& c, std::ostream* os) {
    *os << c.name;
}

class LoadKeepsOperationType : public Persistence,
                               public ::testing::WithParamInterface<ExtraBlock> {};

// Each case lacks a MAOT block of exactly four bytes. The load still succeeds, and the type set
// before loading is kept rather than the 9 found in the extra data.
TEST_P(LoadKeepsOperationType, WhenThereIsNoFourByteMaotBlock) {
    const ExtraBlock& block = GetParam();
    Rux_MatrixOperator* saved = NewOperator(7);
    const Image image = SaveBasePlus(*saved, [&](KelFileSaver& s) {
        // The "NoBlock" case writes nothing after the base data.
        if (block.tag == nullptr) return;
        EXPECT_TRUE(s.SaveTag(block.tag));
        EXPECT_TRUE(s.SaveBlockSize(static_cast<unsigned long>(block.data.size())));
        EXPECT_TRUE(
            s.SaveDataToFile(block.data.data(), static_cast<unsigned long>(block.data.size())));
    });
    Rux_MatrixOperator* loaded = NewOperator(3);
    EXPECT_TRUE(Load(*loaded, image));
    EXPECT_EQ(loaded->GetOperationType(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, LoadKeepsOperationType,
    ::testing::Values(ExtraBlock{"NoBlock", nullptr, {}},
                      ExtraBlock{"OtherTag", "MAOX", {9, 0, 0, 0}}, ExtraBlock{"Empty", "MAOT", {}},
                      ExtraBlock{"TwoBytes", "MAOT", {9, 0}},
                      ExtraBlock{"EightBytes", "MAOT", {9, 0, 0, 0, 9, 0, 0, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Persistence, FindsMaotAfterOtherBlocks) {
    Rux_MatrixOperator* saved = NewOperator(1);
    // An unknown XTRA block of 3 bytes sits between the base data and MAOT, so the loader has to
    // step over it by its size to reach MAOT.
    const Image image = SaveBasePlus(*saved, [](KelFileSaver& s) {
        const unsigned char other[3] = {1, 2, 3};
        const unsigned char type[4] = {0xFE, 0xFF, 0xFF, 0xFF};  // -2
        EXPECT_TRUE(s.SaveTag("XTRA") && s.SaveBlockSize(3) && s.SaveDataToFile(other, 3));
        EXPECT_TRUE(s.SaveTag("MAOT") && s.SaveBlockSize(4) && s.SaveDataToFile(type, 4));
    });
    Rux_MatrixOperator* loaded = NewOperator(1);
    EXPECT_TRUE(Load(*loaded, image));
    // The bytes FE FF FF FF read as a little-endian int are -2.
    EXPECT_EQ(loaded->GetOperationType(), -2);
}

TEST_F(Persistence, FailingBaseLoadReadsNothing) {
    // A section with the MAOT block but no base data.
    KelFileSaver saver;
    const unsigned char type[4] = {9, 0, 0, 0};
    // Without base data, loading must fail before the valid MAOT block is reached, leaving the
    // type at 2 rather than 9.
    ASSERT_TRUE(saver.BeginChannel() && saver.SaveTag("MAOT") && saver.SaveBlockSize(4) &&
                saver.SaveDataToFile(type, 4) && saver.EndChannel() && saver.Finish());
    Rux_MatrixOperator* loaded = NewOperator(2);
    EXPECT_FALSE(Load(*loaded, saver.GetBytes()));
    EXPECT_EQ(loaded->GetOperationType(), 2);

    // Base data of another channel type.
    auto* vector = Add<Kel_ConstantVectorChannel>();
    KelFileSaver other;
    // Base data saved by a Kel_ConstantVectorChannel, followed by a well-formed MAOT, must also be
    // rejected without touching the type.
    ASSERT_TRUE(other.BeginChannel() && vector->Kel_Channel::SaveChannel(other) &&
                other.SaveTag("MAOT") && other.SaveBlockSize(4) && other.SaveDataToFile(type, 4) &&
                other.EndChannel() && other.Finish());
    EXPECT_FALSE(Load(*loaded, other.GetBytes()));
    EXPECT_EQ(loaded->GetOperationType(), 2);
}

// Every prefix of a good save fails, from empty up to one byte short, and none of them changes the
// type. LoadChannel is called directly on the raw bytes here.
TEST_F(Persistence, TruncatedFileFailsAtEveryLength) {
    Rux_MatrixOperator* saved = NewOperator(9);
    const Image image = Save(*saved);
    Rux_MatrixOperator* loaded = NewOperator(2);
    // `length` stays below image.size(), so the complete image is never tried in this loop.
    for (std::size_t length = 0; length < image.size(); ++length) {
        const Image cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
        KelFileLoader loader(cut.data(), cut.size());
        EXPECT_FALSE(loaded->LoadChannel(loader, nullptr)) << "length " << length;
        EXPECT_EQ(loaded->GetOperationType(), 2) << "length " << length;
    }
}

struct SaveFailure {
    const char* name;
    // Byte limit given the offsets of the base and MAOT block headers of a good
    // save; 0 fails the saver before the save.
    std::size_t (*limit)(std::size_t base, std::size_t maot);
    bool baseFails;  // then nothing of the operator's own may be written
};
void PrintTo(const SaveFailure& c, std::ostream* os) {
    *os << c.name;
}

class FailingSave : public Persistence, public ::testing::WithParamInterface<SaveFailure> {};

TEST_P(FailingSave, ReturnsFalse) {
    Rux_MatrixOperator* op = NewOperator(7);
    // A good save of the same operator supplies the offsets of the block headers. Each case places
    // its byte limit relative to those offsets.
    const Image good = Save(*op);
    const std::size_t base = FindTag(good, "BASE");
    const std::size_t maot = FindTag(good, "MAOT");

    KelFileSaver saver;
    const std::size_t limit = GetParam().limit(base, maot);
    if (limit == 0) {
        // A limit of 0 is the case where the saver has already failed. A byte limit of 0 is never
        // set.
        saver.SetFailed("disk gone");
    } else {
        saver.SetByteLimit(limit);
    }
    // With the saver already failed, BeginChannel is skipped by the short-circuit, and SaveChannel
    // must still return false.
    ASSERT_TRUE(limit == 0 || saver.BeginChannel());
    EXPECT_FALSE(op->SaveChannel(saver));
    if (GetParam().baseFails) {
        // When the base data fails, the operator must stop before writing its own block, so no
        // MAOT tag appears in what was written.
        EXPECT_EQ(FindTag(saver.GetBytes(), "MAOT"), std::string::npos);
    }
}

// Given the 8-byte header, BaseDataCut at base + 10 leaves room for 2 bytes of base data.
// MaotHeaderCut at maot lets nothing of the MAOT header through. MaotDataCut at maot + 10 fits the
// header and 2 of the 4 value bytes.
INSTANTIATE_TEST_SUITE_P(
    Limits, FailingSave,
    ::testing::Values(
        SaveFailure{"SaverAlreadyFailed", [](std::size_t, std::size_t) -> std::size_t { return 0; },
                    true},
        SaveFailure{"BaseDataCut", [](std::size_t base, std::size_t) { return base + 10; }, true},
        // The base block fits, the operator's own block does not.
        SaveFailure{"MaotHeaderCut", [](std::size_t, std::size_t maot) { return maot; }, false},
        SaveFailure{"MaotDataCut", [](std::size_t, std::size_t maot) { return maot + 10; }, false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
