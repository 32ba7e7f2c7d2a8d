// The loader: finding blocks, sections, copies bounded by the destination, and failing
// cleanly on truncated or corrupted images.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host_test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

// ASSERT in a void helper returns only from the helper; the caller keeps going.
void Block(KelFileSaver& s, const char* tag, const Bytes& data) {
    ASSERT_TRUE(s.SaveTag(tag));
    ASSERT_TRUE(s.SaveBlockSize(static_cast<unsigned long>(data.size())));
    ASSERT_TRUE(s.SaveDataToFile(data.data(), static_cast<unsigned long>(data.size())));
}

// Top level: AAAA, a section {BBBB, a nested section {CCCC}, AAAA}, EMPT (no data), AAAA.
Bytes SampleImage() {
    KelFileSaver s;
    Block(s, "AAAA", {1, 2, 3});
    EXPECT_TRUE(s.BeginChannel());
    Block(s, "BBBB", {4, 5, 6, 7});
    EXPECT_TRUE(s.BeginChannel());
    Block(s, "CCCC", {8});
    EXPECT_TRUE(s.EndChannel());
    Block(s, "AAAA", {9, 9});
    EXPECT_TRUE(s.EndChannel());
    Block(s, "EMPT", {});
    Block(s, "AAAA", {10});
    EXPECT_TRUE(s.Finish());
    // The bytes of the finished image after Finish.
    return s.GetBytes();
}

Bytes Data(KelFileLoader& l) {
    // Copies the current block's bytes, so the result stays valid after the loader moves on.
    const auto d = l.GetTagData();
    return Bytes(d.begin(), d.end());
}

// A heap copy of exactly `size` bytes, so a read past the end is caught by the sanitizer.
std::unique_ptr<unsigned char[]> ExactCopy(const Bytes& bytes, std::size_t size) {
    // make_unique of zero elements is avoided by allocating one byte, but only `size` bytes are
    // copied, and the loader is told `size`.
    auto copy = std::make_unique<unsigned char[]>(size == 0 ? 1 : size);
    if (size > 0) std::memcpy(copy.get(), bytes.data(), size);
    return copy;
}

// Exercises every reading operation; used on images that must have failed to open.
void ExpectEverythingFails(KelFileLoader& l) {
    // Prefilled so that any write by a failing copy is detected.
    unsigned char dest[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_FALSE(l.Ok());
    EXPECT_FALSE(l.GetInfoIfTag("AAAA"));
    EXPECT_FALSE(l.CopyTagDataToPointer(dest, 3));
    EXPECT_FALSE(l.EnterChannel());
    EXPECT_FALSE(l.LeaveChannel());
    EXPECT_TRUE(l.GetTagData().empty());
    EXPECT_EQ(l.GetTagDataSize(), 0u);
    EXPECT_EQ(dest[0], 0xAA);
}

TEST(FileLoader, FindsBlocksInOrderSkippingOthers) {
    const Bytes image = SampleImage();
    KelFileLoader l(image.data(), image.size());
    ASSERT_TRUE(l.Ok()) << l.GetError();
    // The first top-level AAAA holds {1,2,3}. The next search skips the whole section, including
    // its AAAA {9,9}, and finds {10}.
    ASSERT_TRUE(l.GetInfoIfTag("AAAA"));
    EXPECT_EQ(Data(l), (Bytes{1, 2, 3}));
    // The section's blocks are not visible from outside it.
    ASSERT_TRUE(l.GetInfoIfTag("AAAA"));
    EXPECT_EQ(Data(l), (Bytes{10}));
    EXPECT_FALSE(l.GetInfoIfTag("AAAA"));
    EXPECT_EQ(l.GetTagDataSize(), 0u);  // a failed search leaves no current block
    EXPECT_TRUE(l.AtSectionEnd());
    l.RewindSection();
    // After rewinding, BBBB is not found at top level because it lies inside the section.
    EXPECT_FALSE(l.GetInfoIfTag("BBBB"));
    ASSERT_TRUE(l.GetInfoIfTag("EMPT"));  // the cursor stayed put after the failed search
    EXPECT_EQ(l.GetTagDataSize(), 0u);
    EXPECT_TRUE(l.GetTagData().empty());
    unsigned char nothing = 0x55;
    // A zero-length copy from the empty block succeeds and writes nothing.
    EXPECT_TRUE(l.CopyTagDataToPointer(&nothing, 0));
    EXPECT_EQ(nothing, 0x55);
}

TEST(FileLoader, SectionsScopeTheSearch) {
    const Bytes image = SampleImage();
    KelFileLoader l(image.data(), image.size());
    // Enters the first section after the cursor, which is the one after the first AAAA.
    ASSERT_TRUE(l.EnterChannel());
    EXPECT_FALSE(l.GetInfoIfTag("EMPT"));  // outside the section
    ASSERT_TRUE(l.GetInfoIfTag("AAAA"));
    EXPECT_EQ(Data(l), (Bytes{9, 9}));
    // Rewinding returns to the start of the current section, so BBBB is found before the AAAA.
    l.RewindSection();
    ASSERT_TRUE(l.GetInfoIfTag("BBBB"));
    EXPECT_EQ(Data(l), (Bytes{4, 5, 6, 7}));
    ASSERT_TRUE(l.EnterChannel());
    ASSERT_TRUE(l.GetInfoIfTag("CCCC"));
    EXPECT_EQ(Data(l), (Bytes{8}));
    // CCCC's section holds no further section.
    EXPECT_FALSE(l.EnterChannel());
    ASSERT_TRUE(l.LeaveChannel());
    EXPECT_FALSE(l.GetInfoIfTag("CCCC"));  // cursor is past the nested section
    ASSERT_TRUE(l.GetInfoIfTag("AAAA"));
    ASSERT_TRUE(l.LeaveChannel());
    EXPECT_FALSE(l.LeaveChannel());  // at the top
    ASSERT_TRUE(l.GetInfoIfTag("EMPT"));
    EXPECT_FALSE(l.EnterChannel());  // no later section
}

// A copy succeeds only when the size equals the block's size exactly. For the 3-byte block, sizes
// 0, 1, 2, 4 and 8 all fail and leave `dest` untouched.
TEST(FileLoader, CopyTakesTheDestinationsSizeOnly) {
    const Bytes image = SampleImage();
    KelFileLoader l(image.data(), image.size());
    unsigned char dest[8];
    std::memset(dest, 0xAA, sizeof dest);
    EXPECT_FALSE(l.CopyTagDataToPointer(dest, 3));  // no current block yet
    ASSERT_TRUE(l.GetInfoIfTag("AAAA"));            // 3 bytes
    for (unsigned long size : {0ul, 1ul, 2ul, 4ul, 8ul}) {
        EXPECT_FALSE(l.CopyTagDataToPointer(dest, size)) << size;
        for (unsigned char b : dest) ASSERT_EQ(b, 0xAA) << size;
    }
    // A null destination fails even with the right size.
    EXPECT_FALSE(l.CopyTagDataToPointer(nullptr, 3));
    ASSERT_TRUE(l.CopyTagDataToPointer(dest, 3));
    EXPECT_EQ((Bytes(dest, dest + 4)), (Bytes{1, 2, 3, 0xAA}));

    // The typed form uses the object's size: a 4-byte int takes only a 4-byte block.
    std::int32_t value = 77;
    // The int32 is 4 bytes against a 3-byte block, so the copy fails and `value` is left as it
    // was.
    EXPECT_FALSE(l.CopyTagDataToPointer(&value));
    EXPECT_EQ(value, 77);
    std::uint8_t small[3] = {};
    EXPECT_TRUE(l.CopyTagDataToPointer(&small));
    EXPECT_EQ(small[2], 3);
}

TEST(FileLoader, OperationTypeBlockRoundTrip) {
    const std::int32_t values[] = {0, 1, 7, 23, 24, -1, INT32_MIN, INT32_MAX};
    for (std::int32_t v : values) {
        KelFileSaver s;
        s.SaveTag("MAOT");
        s.SaveBlockSize(4);
        s.SaveDataToFile(&v, 4);
        KelFileLoader l(s.GetBytes().data(), s.GetBytes().size());
        std::int32_t back = 12345;
        ASSERT_TRUE(l.GetInfoIfTag("MAOT"));
        ASSERT_TRUE(l.CopyTagDataToPointer(&back));
        EXPECT_EQ(back, v);
        // Little-endian on disk whatever the host's order.
        const auto u = static_cast<std::uint32_t>(v);
        // The header is 12 bytes, then comes a 4-byte tag at 12 and a 4-byte size at 16, so the
        // data is at 20–23. For v = -1, both bytes 20 and 23 are 0xFF.
        EXPECT_EQ(s.GetBytes()[20], u & 0xFF);
        EXPECT_EQ(s.GetBytes()[23], u >> 24);
    }
}

TEST(FileLoader, BadTagArgumentsFindNothing) {
    const Bytes image = SampleImage();
    KelFileLoader l(image.data(), image.size());
    // Null, 3-character and 5-character tags find nothing and leave the loader usable.
    EXPECT_FALSE(l.GetInfoIfTag(nullptr));
    EXPECT_FALSE(l.GetInfoIfTag("AAA"));
    EXPECT_FALSE(l.GetInfoIfTag("AAAAA"));
    EXPECT_TRUE(l.Ok());
}

// Every proper prefix, including the empty one, fails with an error at an offset inside the
// prefix. Only the whole image opens.
TEST(FileLoader, TruncatedAtEveryOffsetFailsCleanly) {
    const Bytes image = SampleImage();
    for (std::size_t size = 0; size < image.size(); ++size) {
        const auto copy = ExactCopy(image, size);
        KelFileLoader l(copy.get(), size);
        EXPECT_FALSE(l.Ok()) << size;
        EXPECT_STRNE(l.GetError(), "") << size;
        EXPECT_LE(l.GetErrorOffset(), size) << size;
        ExpectEverythingFails(l);
    }
    const auto whole = ExactCopy(image, image.size());
    KelFileLoader l(whole.get(), image.size());
    EXPECT_TRUE(l.Ok());
}

// Offsets of every block's size field, found by walking the image as it was written.
void SizeFields(const Bytes& image, std::size_t begin, std::size_t end,
                std::vector<std::size_t>* out) {
    // Each block is a 4-byte tag followed by a little-endian 32-bit size. For CHAN blocks the walk
    // recurses into the payload before stepping over it.
    std::size_t pos = begin;
    while (pos + 8 <= end) {
        const std::uint32_t size = image[pos + 4] | (image[pos + 5] << 8) | (image[pos + 6] << 16) |
                                   (std::uint32_t{image[pos + 7]} << 24);
        out->push_back(pos + 4);
        if (std::memcmp(&image[pos], "CHAN", 4) == 0)
            SizeFields(image, pos + 8, pos + 8 + size, out);
        pos += 8 + size;
    }
}

TEST(FileLoader, CorruptedSizesFail) {
    const Bytes image = SampleImage();
    std::vector<std::size_t> fields = {8};  // the header's payload size
    SizeFields(image, kKelFileHeaderSize, image.size(), &fields);
    // Nine fields: the header, AAAA, CHAN, BBBB, the nested CHAN, CCCC, AAAA, EMPT and AAAA.
    ASSERT_EQ(fields.size(), 9u);
    const std::int64_t deltas[] = {1, -1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    for (std::size_t field : fields) {
        for (std::int64_t delta : deltas) {
            Bytes bad = image;
            std::uint32_t v = bad[field] | (bad[field + 1] << 8) | (bad[field + 2] << 16) |
                              (std::uint32_t{bad[field + 3]} << 24);
            // The size is changed modulo 2^32, so large deltas wrap around.
            v = static_cast<std::uint32_t>(v + static_cast<std::uint64_t>(delta));
            for (int i = 0; i < 4; ++i) bad[field + i] = static_cast<unsigned char>(v >> (8 * i));
            // Sizes of zero-length blocks cannot shrink; that change would make the image bigger.
            if (bad == image) continue;
            const auto copy = ExactCopy(bad, bad.size());
            KelFileLoader l(copy.get(), bad.size());
            EXPECT_FALSE(l.Ok()) << "field " << field << " delta " << delta;
            ExpectEverythingFails(l);
        }
    }
}

TEST(FileLoader, CorruptedHeaderFails) {
    const Bytes image = SampleImage();
    struct Case {
        std::size_t offset;
        unsigned char value;
        std::size_t errorOffset;
    };
    // Bytes 0 and 3 are in the magic and fail at 0. Bytes 4 and 7 are in the version and fail at
    // 4. Byte 12, the first tag, fails at 12.
    const Case cases[] = {{0, 'X', 0}, {3, 'G', 0}, {4, 2, 4}, {7, 1, 4}, {12, 0x01, 12}};
    for (const Case& c : cases) {
        Bytes bad = image;
        bad[c.offset] = c.value;
        KelFileLoader l(bad.data(), bad.size());
        EXPECT_FALSE(l.Ok()) << c.offset;
        EXPECT_EQ(l.GetErrorOffset(), c.errorOffset) << c.offset << ": " << l.GetError();
    }
    // A null buffer fails. A default-constructed loader behaves like one that failed to open.
    KelFileLoader none(nullptr, 100);
    EXPECT_FALSE(none.Ok());
    KelFileLoader unopened;
    ExpectEverythingFails(unopened);
}

TEST(FileLoader, RandomCorruptionNeverReadsOutOfBounds) {
    const Bytes image = SampleImage();
    // The fixed seed makes every run corrupt the same bytes. Each trial changes 1 to 4 bytes, in
    // turn.
    std::mt19937 rng(20240607);
    std::uniform_int_distribution<std::size_t> where(0, image.size() - 1);
    std::uniform_int_distribution<int> what(0, 255);
    for (int trial = 0; trial < 2000; ++trial) {
        Bytes bad = image;
        const int flips = 1 + trial % 4;
        for (int i = 0; i < flips; ++i) bad[where(rng)] = static_cast<unsigned char>(what(rng));
        const auto copy = ExactCopy(bad, bad.size());
        KelFileLoader l(copy.get(), bad.size());
        // Whatever the verdict, walking the image stays inside it.
        const char* tags[] = {"AAAA", "BBBB", "CCCC", "EMPT"};
        for (int depth = 0; depth < 3; ++depth) {
            for (const char* tag : tags) {
                while (l.GetInfoIfTag(tag)) {
                    unsigned char dest[4];
                    // The requested size is capped at 4 to fit `dest`. For larger blocks the size
                    // no longer matches and the copy fails, which is fine here.
                    l.CopyTagDataToPointer(dest, l.GetTagDataSize() <= 4 ? l.GetTagDataSize() : 4);
                }
                l.RewindSection();
            }
            // Descends at most three sections deep.
            if (!l.EnterChannel()) break;
        }
    }
}

TEST(FileLoader, NestingDepthIsBounded) {
    for (int depth : {16, 17}) {
        // Built by hand: the saver refuses to nest that deep.
        Bytes image = {'K', 'E', 'L', 'F', 1, 0, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < depth; ++i) {
            // Each CHAN holds the remaining nested headers, 8 bytes each. At depth 16 the
            // outermost holds 120 bytes and the innermost 0.
            const auto inner = static_cast<std::uint32_t>(8 * (depth - i - 1));
            image.insert(image.end(),
                         {'C', 'H', 'A', 'N', static_cast<unsigned char>(inner), 0, 0, 0});
        }
        // The header's payload size covers all headers: 128 bytes at depth 16. Sixteen levels are
        // accepted and seventeen rejected.
        image[8] = static_cast<unsigned char>(8 * depth);
        KelFileLoader l(image.data(), image.size());
        EXPECT_EQ(l.Ok(), depth == 16) << depth << ": " << l.GetError();
    }
}

TEST(FileLoader, NonTextTagIsCorruption) {
    Bytes image = SampleImage();
    // Offset 12 is the first block's tag, and the error is reported there.
    image[12] = 0;  // first block's tag
    KelFileLoader l(image.data(), image.size());
    EXPECT_FALSE(l.Ok());
    EXPECT_EQ(l.GetErrorOffset(), 12u);
}

TEST(FileLoader, OpenFile) {
    hosttest::TempDir dir;
    KelFileSaver s;
    Block(s, "DATA", {42});
    const std::string path = dir.File("a.kel");
    ASSERT_TRUE(s.SaveToFile(path.c_str()));
    KelFileLoader l;
    // A file written by SaveToFile opens and yields its block.
    ASSERT_TRUE(l.OpenFile(path.c_str())) << l.GetError();
    ASSERT_TRUE(l.GetInfoIfTag("DATA"));
    EXPECT_EQ(Data(l), (Bytes{42}));

    KelFileLoader missing;
    // A missing file fails with a non-empty error, and a null path fails.
    EXPECT_FALSE(missing.OpenFile(dir.File("nothing.kel").c_str()));
    EXPECT_STRNE(missing.GetError(), "");
    EXPECT_FALSE(missing.OpenFile(nullptr));
}

}  // namespace
