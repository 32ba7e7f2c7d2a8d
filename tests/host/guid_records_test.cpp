/*
 * Checks the fixed GUID constants against their text form, parsing and comparison of GUIDs, and
 * how MakeChannelType fills a ChannelType record. Each constant is formatted with GuidToString and
 * parsed back with GuidFromString. Parsing must accept braces and lower case, reject malformed
 * text without touching the output, and fail on null. Equality must depend on every byte. Records
 * must be zero-padded after the name, truncated with a terminator when the name is long, and carry
 * four fixed parameter values.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "corviel/channel_type.h"
#include "corviel/guid.h"

namespace {

// Pairs a constant with its expected upper-case, hyphenated text without braces.
struct GuidText {
    const GUID* guid;
    const char* text;
};

const GuidText kKindGuids[] = {
    {&kGuidMatrixChannel, "2F605354-314D-4775-86E4-1F733550B227"},
    {&kGuidVectorChannel, "9D045960-EAC2-4C40-9BBF-10F32F7FA305"},
    {&kGuidScalarChannel, "BE69CCC4-CFC1-4362-AC81-767D199BBFC3"},
    {&kGuidIndexedMatrixChannel, "59A93B79-C960-4E83-A1AE-6D3811315C09"},
    {&kGuidDeviceChannel, "E2D1C95B-1B84-4D94-A373-BEBABADF7AEE"},
    {&kGuidMatrixOperator, "D5DE69E6-690D-4A06-ACE7-96BB143367DD"},
    {&kGuidWildcard, "11111111-1111-1111-1111-111111111111"},
    {&kGuidNull, "00000000-0000-0000-0000-000000000000"},
};

TEST(Guid, ConstantsHaveTheirTextForm) {
    for (const GuidText& c : kKindGuids) {
        // The buffer is sized by kGuidTextSize, and the output is compared as a terminated string.
        char text[kGuidTextSize];
        GuidToString(*c.guid, text);
        EXPECT_STREQ(text, c.text);
        // The assert on the return value matters for kGuidNull, where a parse that wrote nothing
        // would still compare equal.
        GUID parsed{};
        ASSERT_TRUE(GuidFromString(c.text, &parsed)) << c.text;
        EXPECT_TRUE(parsed == *c.guid) << c.text;
    }
}

TEST(Guid, ParsesBracesAndLowerCase) {
    GUID g{};
    ASSERT_TRUE(GuidFromString("{2f605354-314d-4775-86e4-1f733550b227}", &g));
    EXPECT_TRUE(g == kGuidMatrixChannel);
}

TEST(Guid, RejectsMalformedTextAndLeavesOutputAlone) {
    const char* bad[] = {
        "",
        "2F605354-314D-4775-86E4-1F733550B22",    // short
        "2F605354-314D-4775-86E4-1F733550B2277",  // long
        "2F605354_314D-4775-86E4-1F733550B227",   // separator
        "2F60535G-314D-4775-86E4-1F733550B227",   // digit
        "{2F605354-314D-4775-86E4-1F733550B227",  // unclosed brace
        "2F605354-314D-4775-86E4-1F733550B227}",  // stray brace
    };
    for (const char* text : bad) {
        // Preset to the wildcard, so any partial write by a rejected parse shows up as a mismatch.
        GUID g = kGuidWildcard;
        EXPECT_FALSE(GuidFromString(text, &g)) << text;
        EXPECT_TRUE(g == kGuidWildcard) << text;
    }
    // With both arguments null, the parser must return false instead of dereferencing.
    EXPECT_FALSE(GuidFromString(nullptr, nullptr));
}

TEST(Guid, ComparedAsAWhole) {
    // Differing in any single byte makes two GUIDs unequal.
    for (std::size_t byte = 0; byte < sizeof(GUID); ++byte) {
        GUID other = kGuidMatrixChannel;
        unsigned char raw[sizeof(GUID)];
        std::memcpy(raw, &other, sizeof raw);
        // Flips the lowest bit of one byte at a time, working on a raw copy so that no field
        // layout is assumed.
        raw[byte] ^= 0x01;
        std::memcpy(&other, raw, sizeof raw);
        EXPECT_FALSE(other == kGuidMatrixChannel) << "byte " << byte;
    }
}

TEST(ChannelTypeRecord, MadeRecordIsZeroFilledWithTheFourIntegers) {
    const ChannelType t = MakeChannelType("Matrix", kGuidMatrixChannel, kGuidVectorChannel);
    EXPECT_STREQ(t.name, "Matrix");
    // "Matrix" has 6 letters, so every byte from index 6 to the end must be zero: the terminator
    // plus the padding.
    for (std::size_t i = 6; i < kChannelTypeNameSize; ++i) EXPECT_EQ(t.name[i], '\0') << i;
    EXPECT_TRUE(t.typeGuid == kGuidMatrixChannel);
    EXPECT_TRUE(t.interfaceGuid == kGuidVectorChannel);
    // The arguments are only a name and two GUIDs, so these four values are fixed by
    // MakeChannelType.
    EXPECT_EQ(t.params[0], 1);
    EXPECT_EQ(t.params[1], 25);
    EXPECT_EQ(t.params[2], 1);
    EXPECT_EQ(t.params[3], 0);
}

TEST(ChannelTypeRecord, LongNameIsTruncatedAndTerminated) {
    const std::string longName(200, 'x');
    const ChannelType t = MakeChannelType(longName.c_str(), kGuidNull, kGuidNull);
    // Of the 200 characters, kChannelTypeNameSize - 1 are kept, and the last byte holds the
    // terminator.
    EXPECT_EQ(std::strlen(t.name), kChannelTypeNameSize - 1);
    // A null name gives an empty name instead of failing.
    const ChannelType none = MakeChannelType(nullptr, kGuidNull, kGuidNull);
    EXPECT_STREQ(none.name, "");
}

}  // namespace
