// The saver: exact framing, refusal of malformed blocks, a failing sink, saving to a path.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "host_test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Builds the 12-byte file header: the letters KELF, the little-endian 32-bit word 1, then the
// payload length as a little-endian 32-bit word. Only the low two bytes come from payload and the
// top two are zero, so it is right only for payloads below 65536. The payload counts every byte
// after the header; Header(20) ends in 20, 0, 0, 0.
Bytes Header(std::uint32_t payload) {
    return {'K',
            'E',
            'L',
            'F',
            1,
            0,
            0,
            0,
            static_cast<unsigned char>(payload & 0xFF),
            static_cast<unsigned char>(payload >> 8),
            0,
            0};
}

// Joins the expected pieces in order, so an image can be written as its header followed by its
// blocks.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes ReadFile(const std::string& path) {
    // If the file cannot be opened, the stream reads as at its end and the result is an empty
    // vector, so a missing file fails the comparison instead of throwing.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// With no blocks, Finish still succeeds and the whole image is the header with payload 0.
TEST(FileSaver, EmptyImageIsTheHeader) {
    KelFileSaver s;
    EXPECT_TRUE(s.Finish());
    EXPECT_EQ(s.GetBytes(), Header(0));
}

// Each block is a 4-letter tag, a 4-byte little-endian size and that many data bytes. The payload
// of 20 is the 12-byte MAOT block plus the 8-byte empty NONE block. FE FF FF FF is -2 in the byte
// order of a little-endian host.
TEST(FileSaver, BlockFraming) {
    KelFileSaver s;
    const std::int32_t value = -2;
    ASSERT_TRUE(s.SaveTag("MAOT"));
    ASSERT_TRUE(s.SaveBlockSize(4));
    ASSERT_TRUE(s.SaveDataToFile(&value, 2));  // data may come in pieces
    // The second piece starts 2 bytes into value, so the two writes together give all 4 bytes in
    // memory order and complete the declared size.
    ASSERT_TRUE(s.SaveDataToFile(reinterpret_cast<const unsigned char*>(&value) + 2, 2));
    ASSERT_TRUE(s.SaveTag("NONE"));
    // A zero-size block is complete as soon as its size is written, so Finish accepts it straight
    // away.
    ASSERT_TRUE(s.SaveBlockSize(0));
    ASSERT_TRUE(s.Finish());
    EXPECT_EQ(s.GetBytes(), Concat({Header(20),
                                    {'M', 'A', 'O', 'T', 4, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF},
                                    {'N', 'O', 'N', 'E', 0, 0, 0, 0}}));
}

// A section is framed as a CHAN tag whose size covers everything up to its matching EndChannel,
// nested sections included. The outer size is 17: the ABCD block (8 + 1) plus the empty inner CHAN
// (8). The payload is 8 + 17 = 25.
TEST(FileSaver, ChannelSectionsCarryTheirSize) {
    KelFileSaver s;
    const unsigned char one = 9;
    ASSERT_TRUE(s.BeginChannel());
    ASSERT_TRUE(s.SaveTag("ABCD"));
    ASSERT_TRUE(s.SaveBlockSize(1));
    ASSERT_TRUE(s.SaveDataToFile(&one, 1));
    ASSERT_TRUE(s.BeginChannel());
    // The inner section is closed first; it holds no blocks, so its size is 0.
    ASSERT_TRUE(s.EndChannel());
    ASSERT_TRUE(s.EndChannel());
    ASSERT_TRUE(s.Finish());
    EXPECT_EQ(s.GetBytes(), Concat({Header(25),
                                    {'C', 'H', 'A', 'N', 17, 0, 0, 0},
                                    {'A', 'B', 'C', 'D', 1, 0, 0, 0, 9},
                                    {'C', 'H', 'A', 'N', 0, 0, 0, 0}}));
}

// Each sequence misuses the saver; it must fail, stay failed and write nothing more.
TEST(FileSaver, RefusesMalformedBlocksAndStaysFailed) {
    // Zero-filled; only the lengths passed matter to these cases.
    const unsigned char data[8] = {};
    struct Case {
        const char* what;
        std::function<bool(KelFileSaver&)> run;  // returns the result of the faulty call
    };
    const Case cases[] = {
        {"size without tag", [](KelFileSaver& s) { return s.SaveBlockSize(4); }},
        {"data without size",
         [&](KelFileSaver& s) {
             s.SaveTag("MAOT");
             return s.SaveDataToFile(data, 4);
         }},
        {"tag after tag",
         [](KelFileSaver& s) {
             s.SaveTag("MAOT");
             return s.SaveTag("MAOT");
         }},
        {"data beyond the declared size",
         [&](KelFileSaver& s) {
             s.SaveTag("MAOT");
             s.SaveBlockSize(4);
             return s.SaveDataToFile(data, 5);
         }},
        {"short block then tag",
         [&](KelFileSaver& s) {
             s.SaveTag("MAOT");
             s.SaveBlockSize(4);
             s.SaveDataToFile(data, 3);
             return s.SaveTag("NEXT");
         }},
        {"short block then finish",
         [](KelFileSaver& s) {
             s.SaveTag("MAOT");
             s.SaveBlockSize(4);
             return s.Finish();
         }},
        {"short block then end of section",
         [](KelFileSaver& s) {
             s.BeginChannel();
             s.SaveTag("MAOT");
             s.SaveBlockSize(4);
             return s.EndChannel();
         }},
        {"three-letter tag", [](KelFileSaver& s) { return s.SaveTag("MAO"); }},
        {"five-letter tag", [](KelFileSaver& s) { return s.SaveTag("MAOTS"); }},
        {"control character in tag", [](KelFileSaver& s) { return s.SaveTag("MA\tT"); }},
        {"null tag", [](KelFileSaver& s) { return s.SaveTag(nullptr); }},
        {"null data",
         [](KelFileSaver& s) {
             s.SaveTag("MAOT");
             s.SaveBlockSize(4);
             return s.SaveDataToFile(nullptr, 4);
         }},
        {"end without begin", [](KelFileSaver& s) { return s.EndChannel(); }},
        {"section left open",
         [](KelFileSaver& s) {
             s.BeginChannel();
             return s.Finish();
         }},
        {"sections too deep",
         [](KelFileSaver& s) {
             // Sixteen sections are opened first, and the seventeenth BeginChannel is the call
             // expected to fail.
             for (int i = 0; i < 16; ++i) s.BeginChannel();
             return s.BeginChannel();
         }},
        {"explicit failure",
         [](KelFileSaver& s) {
             // SetFailed puts the saver into the failed state directly; here the call checked is
             // Ok, which must then report false.
             s.SetFailed("disk on fire");
             return s.Ok();
         }},
    };
    // Each case gets a fresh saver, so one case's failure cannot leak into the next.
    for (const Case& c : cases) {
        KelFileSaver s;
        EXPECT_FALSE(c.run(s)) << c.what;
        EXPECT_FALSE(s.Ok()) << c.what;
        EXPECT_STRNE(s.GetError(), "") << c.what;
        // The bytes are snapshotted after the failure. Every later call must return false and
        // append nothing, so GetBytes must stay equal to the snapshot.
        const Bytes before = s.GetBytes();
        EXPECT_FALSE(s.SaveTag("MORE")) << c.what;
        EXPECT_FALSE(s.SaveBlockSize(0)) << c.what;
        EXPECT_FALSE(s.BeginChannel()) << c.what;
        EXPECT_FALSE(s.Finish()) << c.what;
        EXPECT_EQ(s.GetBytes(), before) << c.what;
    }
}

TEST(FileSaver, BlockSizeBeyond32BitsIsRefused) {
    // 0x100000000 is one past the largest value the 4-byte size field holds, and it can only be
    // passed where unsigned long is wider than 32 bits. SaveBlockSize must refuse it, and the
    // saver enters the failed state.
    if constexpr (sizeof(unsigned long) > 4) {
        KelFileSaver s;
        ASSERT_TRUE(s.SaveTag("HUGE"));
        EXPECT_FALSE(s.SaveBlockSize(0x100000000ul));
        EXPECT_FALSE(s.Ok());
    } else {
        GTEST_SKIP() << "unsigned long holds 32 bits";
    }
}

TEST(FileSaver, FullSinkFailsTheWriteThatDoesNotFit) {
    const unsigned char data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Header (12) + block header (8) + 16 data bytes = 36 bytes in all.
    for (std::size_t limit = 0; limit <= 40; ++limit) {
        KelFileSaver s;
        // The limit caps the bytes the sink accepts.
        s.SetByteLimit(limit);
        // && stops at the first call that fails, so the calls after it are never made.
        const bool ok =
            s.SaveTag("DATA") && s.SaveBlockSize(16) && s.SaveDataToFile(data, 16) && s.Finish();
        // 12 + 8 + 16 = 36 bytes are needed; with limit 35, one of the calls must fail, while
        // limit 36 fits exactly.
        EXPECT_EQ(ok, limit >= 36) << limit;
        EXPECT_EQ(s.Ok(), ok) << limit;
        // The kept bytes never exceed the limit, except that up to kKelFileHeaderSize bytes may be
        // present even when the limit is smaller.
        EXPECT_LE(s.GetBytes().size(), std::max<std::size_t>(limit, kKelFileHeaderSize)) << limit;
    }
}

class SaveToPath : public ::testing::Test {
  protected:
    // A directory of its own for each test, named after the test and removed when the fixture
    // goes.
    hosttest::TempDir dir;

    // Writes one complete 1-byte DATA block. The results are not checked here; the tests rely on
    // their later assertions. It returns the saver so that a save can be chained onto it.
    static KelFileSaver& Fill(KelFileSaver& s, unsigned char value) {
        s.SaveTag("DATA");
        s.SaveBlockSize(1);
        s.SaveDataToFile(&value, 1);
        return s;
    }
};

// Afterwards the directory must hold only the target name, so no temporary file may be left
// behind.
TEST_F(SaveToPath, WritesTheImageAndLeavesNoTemporary) {
    KelFileSaver s;
    Fill(s, 1);
    const std::string path = dir.File("scene.kel");
    ASSERT_TRUE(s.SaveToFile(path.c_str()));
    EXPECT_EQ(ReadFile(path), s.GetBytes());
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"scene.kel"}));
}

// The second save must replace the first one's content entirely, and still leave only one file.
TEST_F(SaveToPath, ReplacesAnExistingFile) {
    const std::string path = dir.File("scene.kel");
    KelFileSaver first, second;
    ASSERT_TRUE(Fill(first, 1).SaveToFile(path.c_str()));
    ASSERT_TRUE(Fill(second, 2).SaveToFile(path.c_str()));
    EXPECT_EQ(ReadFile(path), second.GetBytes());
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"scene.kel"}));
}

TEST_F(SaveToPath, FailedSaveKeepsTheExistingFile) {
    const std::string path = dir.File("scene.kel");
    KelFileSaver good;
    ASSERT_TRUE(Fill(good, 1).SaveToFile(path.c_str()));

    KelFileSaver failed;
    // This save fails because the saver is already failed, not because of the block.
    Fill(failed, 2).SetFailed("simulated I/O error");
    EXPECT_FALSE(failed.SaveToFile(path.c_str()));

    KelFileSaver incomplete;
    incomplete.SaveTag("DATA");
    // An 8-byte block is declared and no data is written, so the image is incomplete and
    // SaveToFile must refuse it.
    incomplete.SaveBlockSize(8);
    EXPECT_FALSE(incomplete.SaveToFile(path.c_str()));

    // Neither failed save may change the file the good save wrote, or leave any other file.
    EXPECT_EQ(ReadFile(path), good.GetBytes());
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"scene.kel"}));
}

TEST_F(SaveToPath, UnwritablePlaceFails) {
    KelFileSaver s;
    Fill(s, 1);
    // Three failing targets: a parent directory that does not exist, an empty path and a null
    // path.
    EXPECT_FALSE(s.SaveToFile(dir.File("missing/scene.kel").c_str()));
    EXPECT_FALSE(s.SaveToFile(""));
    EXPECT_FALSE(s.SaveToFile(nullptr));
    // A directory in the way: the rename fails and the temporary is removed.
    const std::string blocked = dir.File("blocked");
    std::filesystem::create_directory(blocked);
    // Puts a file inside, so the directory is not empty.
    std::ofstream(blocked + "/inside") << "x";
    EXPECT_FALSE(s.SaveToFile(blocked.c_str()));
    // Names lists only the top level, so "inside" does not appear. A single entry shows that no
    // temporary file survived the failed attempts.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"blocked"}));
}

// A stale file with the name path + ".tmp0" already exists. The save must still succeed and leave
// that file's content unchanged.
TEST_F(SaveToPath, LeftoverTemporaryIsNotReused) {
    const std::string path = dir.File("scene.kel");
    std::ofstream(path + ".tmp0") << "someone else's";
    KelFileSaver s;
    ASSERT_TRUE(Fill(s, 3).SaveToFile(path.c_str()));
    EXPECT_EQ(ReadFile(path), s.GetBytes());
    EXPECT_EQ(ReadFile(path + ".tmp0"),
              (Bytes{'s', 'o', 'm', 'e', 'o', 'n', 'e', ' ', 'e', 'l', 's', 'e', '\'', 's'}));
}

}  // namespace
