// The platform layers that the processor selection asks: the CPUID probes over
// described processors, the opt-out over a described environment, the
// feature test over described systems, and all of them on the processor that
// runs the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cpu_probes.h"
#include "families.h"
#include "opt_out.h"
#include "processor_features.h"

namespace {

namespace platform = mx::platform;
using platform::CpuidResult;
using platform::OsVersion;

// ---------------------------------------------------------------------------
// CPUID

constexpr std::uint32_t kEdxMmx = 1u << 23;   // leaf 1
constexpr std::uint32_t kEdxSse = 1u << 25;   // leaf 1
constexpr std::uint32_t kEdxSse2 = 1u << 26;  // leaf 1
constexpr std::uint32_t kExtMmxExtensions = 1u << 22;
constexpr std::uint32_t kExtMmx = 1u << 23;  // AMD's copy of the leaf 1 bit
constexpr std::uint32_t kExt3DNowExtended = 1u << 30;
constexpr std::uint32_t kExt3DNow = 1u << 31;

constexpr std::uint32_t kAll3DNowExt = kExt3DNow | kExt3DNowExtended | kExtMmxExtensions | kExtMmx;

// A processor as CPUID describes it. Leaves beyond those it reports answer
// all ones, so that a probe reading one finds every feature there.
struct FakeProcessor {
    std::string_view name;
    std::uint32_t highestLeaf;  // leaf 0 EAX
    std::string_view vendor;    // leaf 0 EBX, EDX, ECX
    std::uint32_t leaf1Edx;
    // Leaf 0x80000000 EAX. Processors without extended leaves answer with
    // some standard leaf's EAX, a value below 0x80000000.
    std::uint32_t highestExtendedLeaf;
    std::uint32_t extendedEdx;  // leaf 0x80000001 EDX
};

const FakeProcessor* gProcessor = nullptr;

CpuidResult FakeCpuid(std::uint32_t leaf) {
    const FakeProcessor& p = *gProcessor;
    constexpr CpuidResult kUnreported{~0u, ~0u, ~0u, ~0u};
    if (leaf == 0) {
        std::array<std::uint32_t, 3> v{};  // EBX, EDX, ECX
        std::memcpy(v.data(), p.vendor.data(), std::min(p.vendor.size(), sizeof v));
        return {p.highestLeaf, v[0], v[2], v[1]};
    }
    if (leaf == 0x80000000u) return {p.highestExtendedLeaf, 0, 0, 0};
    if (leaf <= p.highestLeaf) return leaf == 1 ? CpuidResult{0, 0, 0, p.leaf1Edx} : CpuidResult{};
    if (leaf >= 0x80000001u && leaf <= p.highestExtendedLeaf)
        return leaf == 0x80000001u ? CpuidResult{0, 0, 0, p.extendedEdx} : CpuidResult{};
    return kUnreported;
}

struct ProbeCase {
    FakeProcessor processor;
    std::uint32_t sse;        // SseProbe
    std::uint32_t threeDNow;  // ThreeDNowProbe
    std::uint32_t flags;      // CpuidFeatureFlags
};

// 0x03020101: what a Pentium III's leaf 0x80000000 might answer (leaf 2's
// EAX); read as signed it would pass for a high extended leaf.
constexpr std::uint32_t kJunkExtendedLeaf = 0x03020101u;

constexpr std::string_view kAmd = "AuthenticAMD";
constexpr std::string_view kIntel = "GenuineIntel";
constexpr std::uint32_t kMmxSse = kEdxMmx | kEdxSse;
constexpr std::uint32_t kMmxSseSse2 = kEdxMmx | kEdxSse | kEdxSse2;

// clang-format off
const ProbeCase kProbeCases[] = {
    //  name                  leaves vendor  leaf 1 EDX   extended leaves    leaf 0x80000001 EDX               SSE 3DNow flags
    {{"Pentium",                  1, kIntel, 0,           kJunkExtendedLeaf, 0},                                0, 0, 0},
    {{"PentiumII",                2, kIntel, kEdxMmx,     kJunkExtendedLeaf, 0},                                0, 0, 0x20},
    {{"PentiumIII",               3, kIntel, kMmxSse,     kJunkExtendedLeaf, 0},                                4, 0, 0x20},
    {{"Pentium4",                 2, kIntel, kMmxSseSse2, 0x80000004u,       0},                               12, 0, 0x20},
    {{"SseWithoutSse2",           2, kIntel, kEdxSse,     0x80000004u,       0},                                4, 0, 0},
    {{"Sse2WithoutSse",           2, kIntel, kEdxSse2,    0x80000004u,       0},                                8, 0, 0},
    {{"K6_2",                     1, kAmd,   kEdxMmx,     0x80000001u,       kExt3DNow | kExtMmx},              0, 1, 0xA0},
    {{"Athlon",                   1, kAmd,   kEdxMmx,     0x80000004u,       kAll3DNowExt},                     0, 1, 0x3A0},
    {{"AthlonXP",                 1, kAmd,   kMmxSse,     0x80000008u,       kAll3DNowExt},                     4, 1, 0x3A0},
    {{"Athlon64",                 1, kAmd,   kMmxSseSse2, 0x80000018u,       kAll3DNowExt},                    12, 1, 0x3A0},
    {{"AmdWithoutExtended3DNow",  1, kAmd,   kEdxMmx,     0x80000001u,       kAll3DNowExt & ~kExt3DNowExtended}, 0, 1, 0x2A0},
    {{"AmdWithoutMmxExtensions",  1, kAmd,   kEdxMmx,     0x80000001u,       kAll3DNowExt & ~kExtMmxExtensions}, 0, 1, 0x1A0},
    // AMD's extended bits count whether or not 3DNow! is there.
    {{"AmdExtensionsWithout3DNow", 1, kAmd,  kEdxMmx,     0x80000001u,       kAll3DNowExt & ~kExt3DNow},        0, 0, 0x320},
    // MMX comes from leaf 1 only.
    {{"3DNowWithoutMmx",          1, kAmd,   0,           0x80000001u,       kExt3DNow | kExtMmx},              0, 1, 0x80},
    // Other vendors get neither extended bit, whatever the leaf says; all 12
    // bytes count.
    {{"VendorIntel",              1, kIntel, kEdxMmx,     0x80000001u,       kAll3DNowExt},                     0, 1, 0xA0},
    {{"VendorLastByte",           1, "AuthenticAMX", kEdxMmx, 0x80000001u,   kAll3DNowExt},                     0, 1, 0xA0},
    {{"VendorFirstByte",          1, "authenticAMD", kEdxMmx, 0x80000001u,   kAll3DNowExt},                     0, 1, 0xA0},
    {{"VendorMiddleRegister",     1, "AuthentiXAMD", kEdxMmx, 0x80000001u,   kAll3DNowExt},                     0, 1, 0xA0},
    {{"VendorEarlyAmd",           1, "AMDisbetter!", kEdxMmx, 0x80000001u,   kAll3DNowExt},                     0, 1, 0xA0},
    {{"VendorShort",              1, "AuthenticAM",  kEdxMmx, 0x80000001u,   kAll3DNowExt},                     0, 1, 0xA0},
    // Highest standard leaf 0: the SSE probe and the flags stop there; the
    // 3DNow! probe never looks at leaf 0.
    {{"NoStandardLeaves",         0, kAmd,   kMmxSseSse2, 0x80000001u,       kAll3DNowExt},                     0, 1, 0},
    // The highest extended leaf must be above 0x80000000, compared unsigned.
    {{"OnlyLeaf80000000",         1, kAmd,   kEdxMmx,     0x80000000u,       0},                                0, 0, 0x20},
    {{"HighestExtendedLeafAllOnes", 1, kAmd, kEdxMmx,     0xFFFFFFFFu,       kAll3DNowExt},                     0, 1, 0x3A0},
};
// clang-format on

void PrintTo(const ProbeCase& c, std::ostream* os) {
    *os << c.processor.name;
}

class CpuidProbes : public testing::TestWithParam<ProbeCase> {
  protected:
    void SetUp() override {
        gProcessor = &GetParam().processor;
    }
    void TearDown() override {
        gProcessor = nullptr;
    }
};

TEST_P(CpuidProbes, ReportWhatTheProcessorOffers) {
    const ProbeCase& c = GetParam();
    EXPECT_EQ(platform::SseProbe(FakeCpuid), c.sse);
    EXPECT_EQ(platform::ThreeDNowProbe(FakeCpuid), c.threeDNow);
    EXPECT_EQ(platform::CpuidFeatureFlags(FakeCpuid), c.flags);
}

INSTANTIATE_TEST_SUITE_P(Processors, CpuidProbes, testing::ValuesIn(kProbeCases),
                         [](const testing::TestParamInfo<ProbeCase>& p) {
                             return std::string(p.param.processor.name);
                         });

TEST(NoCpuid, ProbesReportNothing) {
    EXPECT_EQ(platform::SseProbe(nullptr), 0u);
    EXPECT_EQ(platform::ThreeDNowProbe(nullptr), 0u);
    EXPECT_EQ(platform::CpuidFeatureFlags(nullptr), 0u);
}

// ---------------------------------------------------------------------------
// The opt-out

const char* gOptOutText = nullptr;

// An environment that has at most the opt-out variable.
const char* FakeEnvironment(const char* name) {
    return std::string_view(name) == platform::kOptOutValueName ? gOptOutText : nullptr;
}

int FakeRegistry(std::uint32_t expectedType, const char* valueName, void* buffer,
                 std::uint32_t size) {
    return platform::ReadEnvironmentValue(FakeEnvironment, expectedType, valueName, buffer, size);
}

constexpr std::uint32_t kUntouched = 0xDEADBEEFu;

struct OptOutCase {
    const char* text;                    // null: unset
    std::optional<std::uint32_t> dword;  // the REG_DWORD it is, if any
};

void PrintTo(const OptOutCase& c, std::ostream* os) {
    *os << (c.text == nullptr ? "unset" : "\"" + std::string(c.text) + "\"");
}

const OptOutCase kOptOutCases[] = {
    {nullptr, std::nullopt},
    {"0", 0},
    {"1", 1},
    {"2", 2},
    // Leading zeros are still decimal digits.
    {"01", 1},
    {"000000000001", 1},
    {"4294967295", 4294967295u},
    // Too large for 32 bits, one of them 1 when wrapped.
    {"4294967296", std::nullopt},
    {"4294967297", std::nullopt},
    {"18446744073709551617", std::nullopt},
    {"", std::nullopt},
    {" 1", std::nullopt},
    {"1 ", std::nullopt},
    {"+1", std::nullopt},
    {"-1", std::nullopt},
    {"1a", std::nullopt},
    {"0x1", std::nullopt},
    {"1.0", std::nullopt},
    {"\xEF\xBC\x91", std::nullopt},  // FULLWIDTH DIGIT ONE
    {"true", std::nullopt},
};

class OptOutValue : public testing::TestWithParam<OptOutCase> {
  protected:
    void SetUp() override {
        gOptOutText = GetParam().text;
    }
    void TearDown() override {
        gOptOutText = nullptr;
    }
};

TEST_P(OptOutValue, ReadsAsDwordOnlyWhenDigitsFitIn32Bits) {
    const OptOutCase& c = GetParam();
    std::uint32_t value = kUntouched;
    EXPECT_EQ(FakeRegistry(platform::kRegDword, platform::kOptOutValueName, &value, 4),
              c.dword ? 1 : 0);
    EXPECT_EQ(value, c.dword.value_or(kUntouched));
}

TEST_P(OptOutValue, ReadsAsStringOtherwise) {
    const OptOutCase& c = GetParam();
    const bool isString = c.text != nullptr && !c.dword;
    std::array<char, 64> buffer{'?'};
    EXPECT_EQ(
        FakeRegistry(platform::kRegSz, platform::kOptOutValueName, buffer.data(), buffer.size()),
        isString ? 1 : 0);
    if (isString) {
        EXPECT_STREQ(buffer.data(), c.text);
    } else {
        EXPECT_EQ(buffer[0], '?');
    }
}

TEST_P(OptOutValue, DisablesOnlyForDwordOne) {
    EXPECT_EQ(platform::OptedOut(FakeRegistry), GetParam().dword == 1u);
}

// The variable's text as a test name: "Unset", "Empty", or "Text_" and its
// characters with the punctuation spelled out ("Text_Space1", "Text_1Point0")
// and other bytes in hexadecimal.
std::string OptOutName(const testing::TestParamInfo<OptOutCase>& p) {
    const char* text = p.param.text;
    if (text == nullptr) return "Unset";
    if (*text == '\0') return "Empty";
    std::string name = "Text_";
    for (const char* c = text; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
            (byte >= 'A' && byte <= 'Z')) {
            name += *c;
        } else if (byte == ' ') {
            name += "Space";
        } else if (byte == '+') {
            name += "Plus";
        } else if (byte == '-') {
            name += "Minus";
        } else if (byte == '.') {
            name += "Point";
        } else {
            constexpr char kHex[] = "0123456789ABCDEF";
            name += 'x';
            name += kHex[byte >> 4];
            name += kHex[byte & 0xF];
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Environment, OptOutValue, testing::ValuesIn(kOptOutCases), OptOutName);

TEST(OptOutBuffer, TooSmallIsNotRead) {
    gOptOutText = "1";
    std::array<std::uint8_t, 8> buffer{};
    for (std::uint32_t size : {0u, 3u}) {
        buffer.fill(0xAB);
        EXPECT_EQ(
            FakeRegistry(platform::kRegDword, platform::kOptOutValueName, buffer.data(), size), 0)
            << "size " << size;
        EXPECT_EQ(buffer[0], 0xAB);
    }
    // A larger buffer receives the 4 bytes and no more.
    buffer.fill(0xAB);
    EXPECT_EQ(FakeRegistry(platform::kRegDword, platform::kOptOutValueName, buffer.data(), 8), 1);
    std::uint32_t value = 0;
    std::memcpy(&value, buffer.data(), 4);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(buffer[4], 0xAB);

    gOptOutText = "abc";
    EXPECT_EQ(FakeRegistry(platform::kRegSz, platform::kOptOutValueName, buffer.data(), 3), 0);
    EXPECT_EQ(FakeRegistry(platform::kRegSz, platform::kOptOutValueName, buffer.data(), 4), 1);
    gOptOutText = nullptr;
}

// A registry reader that answers as told and records what it was asked.
struct ScriptedReader {
    int result;
    std::optional<std::uint32_t> writes;
    // What OptedOut asked for.
    std::uint32_t expectedType;
    std::string valueName;
    std::uint32_t size;
};

ScriptedReader gReader{};

int ScriptedRegistry(std::uint32_t expectedType, const char* valueName, void* buffer,
                     std::uint32_t size) {
    gReader.expectedType = expectedType;
    gReader.valueName = valueName;
    gReader.size = size;
    if (gReader.writes) std::memcpy(buffer, &*gReader.writes, 4);
    return gReader.result;
}

TEST(OptedOut, AsksForTheDwordAndTrustsOnlyAValueReportedRead) {
    struct Case {
        int result;
        std::optional<std::uint32_t> writes;
        bool optedOut;
    };
    const Case cases[] = {
        {1, 1u, true},
        {1, 0u, false},
        {1, 2u, false},
        {1, 0x101u, false},
        {1, std::nullopt, false},  // the destination starts at 0
        {0, 1u, false},            // written, but not read as a REG_DWORD
        {0, std::nullopt, false},
    };
    for (const Case& c : cases) {
        gReader = {c.result, c.writes, 0, "", 0};
        EXPECT_EQ(platform::OptedOut(ScriptedRegistry), c.optedOut)
            << "result " << c.result << ", writes "
            << (c.writes ? std::to_string(*c.writes) : "nothing");
        EXPECT_EQ(gReader.expectedType, platform::kRegDword);
        EXPECT_EQ(gReader.valueName, "DisableMxCpuOptimizations");
        EXPECT_EQ(gReader.size, 4u);
    }
}

// The reader without a fake reads this process's environment.
TEST(OptOutEnvironment, ReadRegistryValueReadsTheVariable) {
    const char* const saved = std::getenv(platform::kOptOutValueName);
    const std::optional<std::string> restore =
        saved ? std::optional<std::string>(saved) : std::nullopt;

    ASSERT_EQ(setenv(platform::kOptOutValueName, "1", 1), 0);
    EXPECT_TRUE(platform::OptedOut(platform::ReadRegistryValue));
    ASSERT_EQ(setenv(platform::kOptOutValueName, "7", 1), 0);
    std::uint32_t value = 0;
    EXPECT_EQ(
        platform::ReadRegistryValue(platform::kRegDword, platform::kOptOutValueName, &value, 4), 1);
    EXPECT_EQ(value, 7u);
    ASSERT_EQ(unsetenv(platform::kOptOutValueName), 0);
    EXPECT_EQ(
        platform::ReadRegistryValue(platform::kRegDword, platform::kOptOutValueName, &value, 4), 0);

    if (restore) setenv(platform::kOptOutValueName, restore->c_str(), 1);
}

// ---------------------------------------------------------------------------
// The feature test

constexpr std::uint32_t kOtherFeature = 3;  // a number the selection never asks

// A system and processor as the feature test's queries describe them.
struct FakeSystem {
    bool versionQueryWorks;  // when false the query still writes `version`
    OsVersion version;
    std::uint32_t sseProbe;
    std::uint32_t threeDNowProbe;
    std::uint32_t presentFeatures;  // bit f: IsProcessorFeaturePresent(f)
};

const FakeSystem* gSystem = nullptr;

bool FakeVersion(OsVersion* version) {
    *version = gSystem->version;
    return gSystem->versionQueryWorks;
}
bool FakeFeaturePresent(std::uint32_t feature) {
    return feature < 32 && (gSystem->presentFeatures >> feature & 1u) != 0;
}
std::uint32_t FakeSseProbe() {
    return gSystem->sseProbe;
}
std::uint32_t FakeThreeDNowProbe() {
    return gSystem->threeDNowProbe;
}

constexpr platform::FeatureQueries kFakeQueries{FakeVersion, FakeFeaturePresent, FakeSseProbe,
                                                FakeThreeDNowProbe};

constexpr std::uint32_t kPresent6 = 1u << 6, kPresent7 = 1u << 7, kPresent10 = 1u << 10,
                        kPresentOther = 1u << 3;
constexpr std::uint32_t kEveryFeaturePresent = kPresent6 | kPresent7 | kPresent10 | kPresentOther;

OsVersion Windows95Family(std::uint32_t major, std::uint32_t minor, std::uint32_t build) {
    return {platform::kPlatformWin32Windows, major, minor, build};
}
OsVersion NtFamily() {
    return {platform::kPlatformWin32Nt, 5, 1, 2600};
}

struct FeatureCase {
    const char* name;
    FakeSystem system;
    bool sse, threeDNow, sse2, other;  // usable: features 6, 7, 10, 3
};

constexpr bool T = true, F = false;

// clang-format off
const FeatureCase kFeatureCases[] = {
    // The 95 family: SSE state saved from 4.10 build 1373 on; the build's
    // high 16 bits hold the version and do not count. The system's own
    // feature test is never asked.
    //  name                          query version                           SSE probe 3DNow! probe present          6  7  10 other
    {"W95_4_10_1372",              {T, Windows95Family(4, 10, 1372),               12, 0, kEveryFeaturePresent},      F, F, F, F},
    {"W95_4_10_1373",              {T, Windows95Family(4, 10, 1373),               12, 0, 0},                         T, F, T, F},
    {"W95_4_10_1372HighWord",      {T, Windows95Family(4, 10, 0x040A0000u | 1372), 12, 0, 0},                         F, F, F, F},
    {"W95_4_10_1373HighWord",      {T, Windows95Family(4, 10, 0x040A0000u | 1373), 12, 0, 0},                         T, F, T, F},
    {"W95_4_90",                   {T, Windows95Family(4, 90, 3000),               12, 0, 0},                         T, F, T, F},
    {"W95_4_9_LargeBuild",         {T, Windows95Family(4, 9, 3000),                12, 0, 0},                         F, F, F, F},
    {"W95_4_0_3DNow",              {T, Windows95Family(4, 0, 950),                 12, 1, 0},                         F, T, F, F},
    {"W95_3_95",                   {T, Windows95Family(3, 95, 5000),               12, 1, 0},                         F, T, F, F},
    {"W95_5_0_Build0",             {T, Windows95Family(5, 0, 0),                   12, 0, 0},                         T, F, T, F},
    {"W95_SseOnly",                {T, Windows95Family(4, 10, 2222),                4, 0, 0},                         T, F, F, F},
    {"W95_Sse2BitOnly",            {T, Windows95Family(4, 10, 2222),                8, 0, 0},                         F, F, T, F},
    {"W95_NothingProbed",          {T, Windows95Family(4, 10, 2222),                0, 0, kEveryFeaturePresent},      F, F, F, F},
    // The NT family: SSE2 from the probe alone, the rest from the system.
    {"NT_Sse2ProbeOnly",           {T, NtFamily(),                                 12, 0, kPresent6},                 T, F, T, F},
    {"NT_Sse2PresentWithoutProbe", {T, NtFamily(),                                  4, 0, kPresent6 | kPresent10},    T, F, F, F},
    {"NT_SystemSaysNoSse",         {T, NtFamily(),                                 12, 1, 0},                         F, F, T, F},
    {"NT_SystemOnly",              {T, NtFamily(),                                  0, 0, kEveryFeaturePresent & ~kPresent10}, T, T, F, T},
    // No feature on any other platform, nor when the query fails, whatever it
    // wrote.
    {"FailedQuery",                {F, NtFamily(),                                 12, 1, kEveryFeaturePresent},      F, F, F, F},
    {"Platform0",                  {T, {0, 5, 1, 2600},                            12, 1, kEveryFeaturePresent},      F, F, F, F},
    {"Platform3",                  {T, {3, 5, 1, 2600},                            12, 1, kEveryFeaturePresent},      F, F, F, F},
};
// clang-format on

void PrintTo(const FeatureCase& c, std::ostream* os) {
    *os << c.name;
}

class ProcessorFeatureTest : public testing::TestWithParam<FeatureCase> {
  protected:
    void SetUp() override {
        gSystem = &GetParam().system;
    }
    void TearDown() override {
        gSystem = nullptr;
    }
};

TEST_P(ProcessorFeatureTest, FollowsThePlatformsRules) {
    const FeatureCase& c = GetParam();
    EXPECT_EQ(platform::FeatureUsable(platform::kFeatureXmmi, kFakeQueries), c.sse);
    EXPECT_EQ(platform::FeatureUsable(platform::kFeature3DNow, kFakeQueries), c.threeDNow);
    EXPECT_EQ(platform::FeatureUsable(platform::kFeatureXmmi64, kFakeQueries), c.sse2);
    EXPECT_EQ(platform::FeatureUsable(kOtherFeature, kFakeQueries), c.other);
}

INSTANTIATE_TEST_SUITE_P(Systems, ProcessorFeatureTest, testing::ValuesIn(kFeatureCases),
                         [](const testing::TestParamInfo<FeatureCase>& p) { return p.param.name; });

// This system's stand-in for IsProcessorFeaturePresent, over described
// processors and what the kernel supports.
TEST(OsFeaturePresent, NeedsTheProcessorAndTheSystem) {
    struct Case {
        const char* name;
        FakeProcessor processor;
        std::uint32_t osLeaf1Edx;
        bool sse, threeDNow, sse2;
    };
    const Case cases[] = {
        {"everything",
         {"", 1, "AuthenticAMD", kEdxSse | kEdxSse2, 0x80000001u, kExt3DNow},
         ~0u,
         true,
         true,
         true},
        {"kernel without SSE",
         {"", 1, "GenuineIntel", kEdxSse | kEdxSse2, 0, 0},
         ~(kEdxSse | kEdxSse2),
         false,
         false,
         false},
        {"kernel with SSE only",
         {"", 1, "GenuineIntel", kEdxSse | kEdxSse2, 0, 0},
         kEdxSse,
         true,
         false,
         false},
        {"kernel with SSE2 only",
         {"", 1, "GenuineIntel", kEdxSse | kEdxSse2, 0, 0},
         kEdxSse2,
         false,
         false,
         true},
        {"processor without SSE",
         {"", 1, "AuthenticAMD", kEdxMmx, 0x80000001u, kExt3DNow},
         ~0u,
         false,
         true,
         false},
        {"no leaf 1",
         {"", 0, "GenuineIntel", kEdxSse | kEdxSse2, kJunkExtendedLeaf, 0},
         ~0u,
         false,
         false,
         false},
        {"no leaf 0x80000001",
         {"", 1, "AuthenticAMD", 0, 0x80000000u, kExt3DNow},
         ~0u,
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gProcessor = &c.processor;
        EXPECT_EQ(platform::OsFeaturePresent(platform::kFeatureXmmi, FakeCpuid, c.osLeaf1Edx),
                  c.sse);
        EXPECT_EQ(platform::OsFeaturePresent(platform::kFeature3DNow, FakeCpuid, c.osLeaf1Edx),
                  c.threeDNow);
        EXPECT_EQ(platform::OsFeaturePresent(platform::kFeatureXmmi64, FakeCpuid, c.osLeaf1Edx),
                  c.sse2);
        EXPECT_FALSE(platform::OsFeaturePresent(kOtherFeature, FakeCpuid, ~0u));
    }
    gProcessor = nullptr;
    EXPECT_FALSE(platform::OsFeaturePresent(platform::kFeatureXmmi, nullptr, ~0u));
    EXPECT_FALSE(platform::OsFeaturePresent(platform::kFeature3DNow, nullptr, ~0u));
}

// ---------------------------------------------------------------------------
// This processor, which may be an emulated one: the probes agree with the
// compiler's own test of the processor.

TEST(ThisProcessor, ProbesAgreeWithTheProcessorTest) {
    using mx::InstructionSet;
    using mx::ProcessorHas;
    const std::uint32_t sse = platform::SseProbe();
    const bool threeDNow = platform::ThreeDNowProbe() != 0;
    const std::uint32_t flags = platform::CpuidFeatureFlags();
    EXPECT_EQ((sse & platform::kSseBit) != 0, ProcessorHas(InstructionSet::kSse));
    EXPECT_EQ((sse & platform::kSse2Bit) != 0, ProcessorHas(InstructionSet::kSse2));
    EXPECT_EQ((flags & platform::kCpuid3DNow) != 0, threeDNow);
    EXPECT_EQ((flags & (platform::kCpuidMmx | platform::kCpuid3DNow)) ==
                  (platform::kCpuidMmx | platform::kCpuid3DNow),
              ProcessorHas(InstructionSet::k3DNow));
    if ((flags & 0x3A0u) == 0x3A0u) {
        EXPECT_TRUE(ProcessorHas(InstructionSet::k3DNowExtended));
    }
#if defined(__x86_64__)
    EXPECT_NE(platform::ProcessorCpuid(), nullptr);
    EXPECT_EQ(sse, platform::kSseBit | platform::kSse2Bit);
    EXPECT_NE(flags & platform::kCpuidMmx, 0u);
#elif !defined(__i386__)
    EXPECT_EQ(platform::ProcessorCpuid(), nullptr);
    EXPECT_EQ(sse, 0u);
    EXPECT_FALSE(threeDNow);
    EXPECT_EQ(flags, 0u);
#endif
}

// On Linux the feature test answers for the NT family, through the kernel.
TEST(ThisProcessor, FeatureTestAgreesWithTheProbes) {
    OsVersion version{};
    ASSERT_TRUE(platform::QueryOsVersion(&version));
    EXPECT_EQ(version.platformId, platform::kPlatformWin32Nt);

    const std::uint32_t sse = platform::SseProbe();
    EXPECT_EQ(platform::ProcessorFeatureUsable(platform::kFeatureXmmi64),
              (sse & platform::kSse2Bit) != 0);
    EXPECT_EQ(platform::ProcessorFeatureUsable(platform::kFeature3DNow),
              platform::ThreeDNowProbe() != 0);
    // Every Linux kernel that runs these tests saves the SSE state.
    EXPECT_EQ(platform::ProcessorFeatureUsable(platform::kFeatureXmmi),
              (sse & platform::kSseBit) != 0);
    EXPECT_FALSE(platform::ProcessorFeatureUsable(kOtherFeature));
#if defined(__x86_64__)
    EXPECT_TRUE(platform::ProcessorFeatureUsable(platform::kFeatureXmmi));
    EXPECT_TRUE(platform::ProcessorFeatureUsable(platform::kFeatureXmmi64));
#endif
}

}  // namespace
