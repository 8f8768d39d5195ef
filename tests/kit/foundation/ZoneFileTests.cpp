/*
 * Checks the reading of TZif time zone files, from single rule texts up to files looked up by name
 * in a folder. ZoneFileBytes assembles a file in memory, which parseZoneFile turns into rules that
 * are then asked for the offset at given instants. The malformed cases start from the same good
 * bytes and damage one place, so the byte positions they use depend on the layout that bytes()
 * writes. The last tests go through readZoneFile, first on the system's own zone folder and then
 * on a temporary one.
 */
#include "kit/foundation/internal/ZoneFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

using kit::detail::parseZoneFile;
using kit::detail::parseZoneRule;
using kit::detail::readZoneFile;
using kit::detail::ZoneRule;

// TZif stores integers with the most significant byte first, so the shifts run 24, 16, 8, 0: the
// value 1 becomes 00 00 00 01.
void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((v >> shift) & 0xFF);
    }
}

// The high half goes first. Shifting the unsigned form keeps the two's complement bits of an
// instant before 1970: -1 becomes eight FF bytes.
void put64(std::string& out, std::int64_t v) {
    put32(out, static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) >> 32));
    put32(out, static_cast<std::uint32_t>(v));
}

// Offsets are seconds east of UTC. In the file an entry takes six bytes: four of offset, one
// daylight flag and one index into the names.
struct Type {
    std::int32_t offset;
    bool daylight;
};

// A zone file of version 2: an empty first block, then the changes, types and the rule text.
struct ZoneFileBytes {
    // Instants in seconds since 1970, with one entry of changeTypes for each, an index into types.
    // Nothing here checks order or range, which lets the malformed cases write bad ones.
    std::vector<std::int64_t> changes;
    std::vector<std::uint8_t> changeTypes;
    std::vector<Type> types = {{8 * 3600, false}};
    std::string names = "CST";
    std::string rule = "CST-8";
    char version = '2';

    // A header is 44 bytes: 4 of magic, 1 of version, 15 unused and six counts of 4 bytes. The
    // three counts fixed at zero are the two kinds of indicators and the leap seconds.
    static std::string header(char version, std::uint32_t changes, std::uint32_t types, std::uint32_t chars) {
        std::string out = "TZif";
        out += version;
        out.append(15, '\0');
        for (std::uint32_t count : {0u, 0u, 0u, changes, types, chars}) {
            put32(out, count);
        }
        return out;
    }

    // The first block has no changes and takes 44 + 6 + 1 = 51 bytes, so the second header starts
    // at byte 51. The sections after it must follow in this order, since the format finds each one
    // from the counts alone.
    std::string bytes() const {
        std::string out = header(version, 0, 1, 1);
        out.append(6, '\0'); // one type at GMT
        out += '\0';         // its name
        // The character count includes the NUL that closes the names.
        out += header(version, static_cast<std::uint32_t>(changes.size()),
                      static_cast<std::uint32_t>(types.size()), static_cast<std::uint32_t>(names.size() + 1));
        for (auto change : changes) {
            put64(out, change);
        }
        for (auto index : changeTypes) {
            out += static_cast<char>(index);
        }
        for (const auto& type : types) {
            put32(out, static_cast<std::uint32_t>(type.offset));
            out += static_cast<char>(type.daylight);
            out += '\0';
        }
        out += names;
        out += '\0';
        // The rule text stands between two line feeds, which mark where it begins and ends.
        out += '\n' + rule + '\n';
        return out;
    }
};

// New York's rules from 2007, with two changes listed before its rule text takes over.
ZoneFileBytes newYork() {
    ZoneFileBytes file;
    file.changes = {1710054000, 1730613600}; // 2024-03-10 07:00 and 2024-11-03 06:00 UTC
    file.changeTypes = {1, 0};
    // Type 0 is standard time and also serves instants before the first change. The indices {1, 0}
    // above make March switch to -4 hours and November back to -5.
    file.types = {{-5 * 3600, false}, {-4 * 3600, true}};
    file.names = "EST\0EDT";
    file.rule = "EST5EDT,M3.2.0,M11.1.0";
    return file;
}

TEST(ZoneFileTest, OffsetsComeFromTheChangesThenFromTheRule) {
    const auto rules = parseZoneFile(newYork().bytes());
    ASSERT_TRUE(rules);
    struct Case {
        double instant;
        int offset;
        bool daylight;
    };
    // After the last listed change the rule gives the dates. In 2025 M3.2.0 is the second Sunday
    // of March, the 9th, at the default 02:00; with standard time at -5 hours that is 07:00 UTC.
    // M11.1.0 is November 2 at 02:00 daylight time, -4 hours, so 06:00 UTC.
    const Case cases[] = {
        {0, -5 * 3600, false},           // before the first change: the first type
        {1710053999, -5 * 3600, false},  // just before the listed spring change
        {1710054000, -4 * 3600, true},   // at it
        {1730613599.5, -4 * 3600, true}, // half a second before the autumn change
        {1730613600, -5 * 3600, false},  // from here the rule text decides
        {1741503599, -5 * 3600, false},  // 2025-03-09 06:59:59 UTC
        {1741503600, -4 * 3600, true},   // 2025-03-09 07:00 UTC
        {1762063199, -4 * 3600, true},   // 2025-11-02 05:59:59 UTC
        {1762063200, -5 * 3600, false},  // 2025-11-02 06:00 UTC
        {4102444800, -5 * 3600, false},  // 2100-01-01
        {4118079600, -4 * 3600, true},   // 2100-07-01 (roughly)
    };
    for (const auto& c : cases) {
        const auto offset = rules->offsetAt(c.instant);
        EXPECT_EQ(offset.seconds, c.offset) << c.instant;
        EXPECT_EQ(offset.daylight, c.daylight) << c.instant;
    }
    // Far beyond any year the offset is that of a far year, never undefined.
    EXPECT_EQ(rules->offsetAt(1e300).seconds, rules->offsetAt(1e15).seconds);
    // Values this large do not fit a 64-bit integer and NaN compares false with everything, so
    // neither may reach a plain conversion to an integer. Both must give the offset of the first
    // type.
    EXPECT_EQ(rules->offsetAt(-1e300).seconds, -5 * 3600);
    EXPECT_EQ(rules->offsetAt(std::numeric_limits<double>::quiet_NaN()).seconds, -5 * 3600);
    EXPECT_EQ(rules->standardOffset(), -5 * 3600);
}

TEST(ZoneFileTest, RuleTextsReadAsTheZoneFilesWriteThem) {
    struct Case {
        const char* text;
        int standard;
        bool daylight;
        int daylightOffset;
    };
    // Rule texts count hours west of Greenwich as positive, the reverse of the offsets here: CST-8
    // gives +28800. A daylight name without an offset means one hour ahead of standard, so EST5EDT
    // gives -18000 + 3600 = -14400. Angle brackets allow digits and signs in a name.
    const Case cases[] = {
        {"CST-8", 8 * 3600, false, 0},
        {"UTC0", 0, false, 0},
        {"<+0545>-5:45", 5 * 3600 + 45 * 60, false, 0},
        {"<-03>3", -3 * 3600, false, 0},
        {"EST5EDT,M3.2.0,M11.1.0", -5 * 3600, true, -4 * 3600},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 37800, true, 11 * 3600},
        {"IST-1GMT0,M10.5.0,M3.5.0/1", 3600, true, 0}, // daylight behind standard time
        {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", -2 * 3600, true, -3600},
        {"<-04>4<-03>,M9.1.6/24,M4.1.6/24", -4 * 3600, true, -3 * 3600},
        {"EST5EDT,0/0,J365/25", -5 * 3600, true, -4 * 3600}, // daylight all year
    };
    for (const auto& c : cases) {
        const auto rule = parseZoneRule(c.text);
        ASSERT_TRUE(rule) << c.text;
        EXPECT_EQ(rule->standardOffset, c.standard) << c.text;
        EXPECT_EQ(rule->hasDaylight, c.daylight) << c.text;
        // The zeros in the rows without daylight are fillers and are not compared.
        if (c.daylight) {
            EXPECT_EQ(rule->daylightOffset, c.daylightOffset) << c.text;
        }
    }
    // Many of these stand one step outside a range: month 13, week 6, weekday 7, hour 25, minute
    // 60. J days start at 1, so J0 fails; plain days run from 0 to 365, so 366 fails; change times
    // stop at 167 hours. The others lack a part, such as the two changes a daylight name needs, or
    // have something left over at the end.
    for (const char* bad : {"",
                            "C-8",
                            "CST",
                            "CST-",
                            "CST-25",
                            "CST-8:60",
                            "<+08-8",
                            "<>-8",
                            "EST5EDT",
                            "EST5EDT,M3.2.0",
                            "EST5EDT,M13.2.0,M11.1.0",
                            "EST5EDT,M3.6.0,M11.1.0",
                            "EST5EDT,M3.2.7,M11.1.0",
                            "EST5EDT,J0,J365",
                            "EST5EDT,366,J365",
                            "EST5EDT,M3.2.0/168,M11.1.0",
                            "EST5EDT,M3.2.0,M11.1.0,",
                            "CST-8 ",
                            "CST-8x",
                            "CST-0008"}) {
        EXPECT_FALSE(parseZoneRule(bad)) << bad;
    }
    // The explicit length of 6 keeps the NUL in the view. Passed as a plain C string, the text
    // would end before it and read as the valid "CST-8".
    EXPECT_FALSE(parseZoneRule(std::string_view("CST-8\0", 6)));
}

TEST(ZoneFileTest, DaylightRulesCountTheirWeeksAndHemispheres) {
    struct Case {
        const char* rule;
        double instant;
        bool daylight;
    };
    // South of the equator daylight time starts later in the year than it ends, so January falls
    // inside it. For Chile, the first Saturday of September 2025 is the 6th; 24:00 there at -4
    // hours is 04:00 UTC on the 7th. J days skip February 29 while plain days count it. In the
    // last row 25:00 daylight time on December 31 is 00:00 standard time on January 1, just when
    // the next daylight period begins, so no gap is left.
    const Case cases[] = {
        // Lord Howe: half an hour of daylight time from October to April.
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 1736942400, true},  // 2025-01-15
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 1752580800, false}, // 2025-07-15
        // Week 5 is the last such weekday of the month: 2025-03-30 01:00 UTC in London.
        {"GMT0BST,M3.5.0/1,M10.5.0", 1743296399, false},
        {"GMT0BST,M3.5.0/1,M10.5.0", 1743296400, true},
        // Chile: the change at 24:00 of the first Saturday, in local time.
        {"<-04>4<-03>,M9.1.6/24,M4.1.6/24", 1757217599, false}, // 2025-09-07 03:59:59 UTC
        {"<-04>4<-03>,M9.1.6/24,M4.1.6/24", 1757217600, true},
        // Days counted from the year's start, with and without February 29 (2024 is leap).
        {"XST5XDT,J60/0,J61/0", 1709269200, true},      // 2024-03-01 05:00 UTC: J60 is March 1
        {"XST5XDT,59/0,60/0", 1709269200, false},       // day 59 of a leap year is February 29
        {"EST5EDT,0/0,J365/25", 1735689600 - 60, true}, // all year
    };
    for (const auto& c : cases) {
        // The default file lists no changes, which leaves every instant asked here to the rule
        // text.
        ZoneFileBytes file;
        file.rule = c.rule;
        const auto rules = parseZoneFile(file.bytes());
        ASSERT_TRUE(rules) << c.rule;
        EXPECT_EQ(rules->offsetAt(c.instant).daylight, c.daylight) << c.rule << " at " << c.instant;
    }
}

TEST(ZoneFileTest, MalformedFilesAreRefused) {
    const std::string good = newYork().bytes();
    // If the undamaged file did not read, the refusals below would prove nothing.
    ASSERT_TRUE(parseZoneFile(good));
    // Cut off anywhere, the file is refused (the last byte is the rule text's closing line feed).
    for (std::size_t length = 0; length < good.size(); ++length) {
        EXPECT_FALSE(parseZoneFile(good.substr(0, length))) << length;
    }
    // Overwrites as many bytes as it is given, so the file keeps its length and the later
    // positions stay valid. Replacements containing NUL need a std::string with an explicit
    // length.
    auto changed = [&](std::size_t at, std::string bytes) {
        std::string out = good;
        out.replace(at, bytes.size(), bytes);
        return out;
    };
    const std::size_t second = 44 + 6 + 1; // the second header
    // Steps back over the closing line feed and the rule to the rule's first byte; ruleAt - 1 is
    // then the opening line feed.
    const std::size_t ruleAt = good.size() - newYork().rule.size() - 1;
    std::string hugeCounts = good;
    // Bytes 32 to 35 of a header hold the change count. 4294967295 changes at 9 bytes each would
    // need over 38 GB, so the count has to be checked against the bytes present before it is used.
    hugeCounts.replace(second + 32, 4, std::string(4, '\xFF'));
    auto outOfOrder = newYork();
    outOfOrder.changes = {1730613600, 1710054000};
    auto withType = [](Type type) {
        auto file = newYork();
        file.types[1] = type;
        return file.bytes();
    };
    auto file = newYork();
    // With two types the valid indices are 0 and 1. The file is built afresh before each edit, so
    // that every variant has a single defect.
    file.changeTypes = {1, 2};
    const std::string typeOutOfRange = file.bytes();
    file = newYork();
    file.types.clear();
    const std::string noTypes = file.bytes();
    file = newYork();
    file.rule = "EST5EDT,M3.2.0";
    const std::string badRule = file.bytes();
    // Positions in the second header: 20 and 24 are the indicator counts, 28 leap seconds, 32
    // changes, 36 types. An indicator count must be zero or equal the type count, so 1 against two
    // types is wrong. The smallest 32-bit integer has no positive counterpart, so a range check
    // that negates it would overflow.
    const std::pair<const char*, std::string> cases[] = {
        {"wrong magic", changed(0, "TZix")},
        {"wrong version", changed(4, "9")},
        {"second header's magic", changed(second, "JUNK")},
        {"huge change count", hugeCounts},
        {"huge type count", changed(second + 36, "\x7F\xFF\xFF\xFF")},
        {"leap seconds", changed(second + 28, std::string("\0\0\0\1", 4))},
        {"indicators for some types only", changed(second + 20, std::string("\0\0\0\1", 4))},
        {"changes out of order", outOfOrder.bytes()},
        {"type index out of range", typeOutOfRange},
        {"no types", noTypes},
        {"offset beyond a day", withType({100000, false})},
        {"offset of the smallest integer", withType({INT32_MIN, false})},
        {"rule text that does not read", badRule},
        {"rule text with a NUL", good.substr(0, good.size() - 1) + std::string("\0\n", 2)},
        {"no line feed before the rule text", changed(ruleAt - 1, "X")},
        {"empty", ""},
        {"NUL bytes", std::string(200, '\0')},
        {"text", "Asia/Shanghai\n"},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_FALSE(parseZoneFile(bytes)) << name;
    }
    // A daylight flag other than 0 or 1.
    std::string flag = good;
    // Past the second header lie two changes of 8 bytes and two one-byte indices, so the types
    // start at 51 + 44 + 16 + 2 = 113. Adding 6 + 4 reaches the daylight flag of the second type.
    const std::size_t types = second + 44 + 2 * 8 + 2;
    flag[types + 6 + 4] = '\x02';
    EXPECT_FALSE(parseZoneFile(flag));
    // A name index beyond the names.
    std::string nameIndex = good;
    // The name index is the last of the six bytes of the first type.
    nameIndex[types + 5] = '\x40';
    EXPECT_FALSE(parseZoneFile(nameIndex));
}

TEST(ZoneFileTest, EveryZoneFileOfTheSystemReads) {
    const auto folder = kit::detail::zoneFolder();
    if (!std::filesystem::is_directory(folder)) {
        GTEST_SKIP() << "no zone folder";
    }
    int read = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const auto relative = entry.path().lexically_relative(folder).string();
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        if (!entry.is_regular_file() || relative.rfind("right/", 0) == 0) {
            continue; // the "right" zones count leap seconds, which are refused
        }
        std::ifstream in(entry.path(), std::ios::binary);
        char magic[4] = {};
        // Zone folders also hold plain tables and other files; those without the magic are passed
        // over, not counted as failures.
        if (!in.read(magic, 4) || std::string(magic, 4) != "TZif") {
            continue;
        }
        EXPECT_TRUE(readZoneFile(folder, relative)) << relative;
        ++read;
    }
    // Without this count the test would also pass if the loop had skipped everything.
    EXPECT_GT(read, 300);
}

// Builds a small zone folder below a root of its own, so that a file can lie beside the folder yet
// still be removed with it. The process id in the root's name keeps runs at the same time apart.
class ZoneFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / ("kit-zone-folder-" + std::to_string(::getpid()));
        // Clears what an interrupted run may have left; create_symlink would throw on a link that
        // already exists.
        std::filesystem::remove_all(root_);
        folder_ = root_ / "zoneinfo";
        std::filesystem::create_directories(folder_ / "Asia");
        write(folder_ / "Asia" / "Shanghai", ZoneFileBytes().bytes());
        write(root_ / "outside", ZoneFileBytes().bytes()); // a good file out of the folder
        std::filesystem::create_symlink(root_ / "outside", folder_ / "Escape");
        // A relative target is resolved from the link's own folder, so this leads to the Shanghai
        // file inside it.
        std::filesystem::create_symlink("Asia/Shanghai", folder_ / "PRC");
        write(folder_ / "Huge", ZoneFileBytes().bytes() + std::string(300 * 1024, '\0'));
        write(folder_ / "Empty", "");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    static void write(const std::filesystem::path& path, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before a test reads them.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::filesystem::path root_;
    std::filesystem::path folder_;
};

TEST_F(ZoneFolderTest, NamesReachOnlyZoneFilesInsideTheFolder) {
    EXPECT_TRUE(readZoneFile(folder_, "Asia/Shanghai"));
    EXPECT_TRUE(readZoneFile(folder_, "PRC")); // a link that stays inside
    const std::string outside = (root_ / "outside").string();
    // Some of these would lead to a good file if simply opened, such as "Asia//Shanghai" or
    // "Asia/../Asia/Shanghai"; they are refused for their spelling. The name with a NUL has an
    // explicit length of 16, because a system call would stop at the NUL and open the real
    // Asia/Shanghai.
    const std::string names[] = {
        "../outside",
        "Asia/../../outside",
        "Asia/../Asia/Shanghai",
        "./Asia/Shanghai",
        "Asia//Shanghai",
        "Asia/Shanghai/",
        "/Asia/Shanghai",
        outside,
        "Escape", // a link leading out of the folder
        "Asia",   // a folder
        "Huge",
        "Empty",
        "Missing/Zone",
        std::string("Asia/Shanghai\0.x", 16),
        "Asia\\Shanghai",
        "Asia/Shang hai",
        std::string(300, 'A'),
        "",
    };
    for (const auto& name : names) {
        EXPECT_FALSE(readZoneFile(folder_, name)) << name;
    }
}

} // namespace
