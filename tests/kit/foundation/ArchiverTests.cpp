/*
 * Checks that records and plain values survive the trip through Archiver to bytes and back, and
 * that whatever cannot be written or read gives empty bytes or nothing at all. Each small record
 * class below writes its fields by key to a Coder and is rebuilt either by a static decode or by a
 * constructor taking the Coder. Those that are to be read back must first be registered under an
 * archive name, which the fixture does before each test. Later tests feed handwritten JSON to the
 * reader, so that it is tested apart from the writer, and end with the depth limit and the text
 * format.
 */
#include "kit/foundation/Archiver.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/TaggedJson.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using kit::Archiver;
using kit::Coder;
using kit::Value;

// A record rebuilt by a static factory.
class GroupRecord : public kit::Object, public kit::Coding {
public:
    std::optional<std::string> strGroupID;
    std::optional<std::string> name;
    kit::Data icon;
    std::optional<kit::Date> upload;

    void encode(Coder& coder) const override {
        coder.encode("strGroupID", Value(strGroupID));
        coder.encode("name", Value(name));
        coder.encode("icon", Value(icon));
        // The key is left out when there is no date, so decode finds nothing under "upload" and
        // the field stays empty.
        if (upload) {
            coder.encode("upload", Value(*upload));
        }
    }
    static std::shared_ptr<GroupRecord> decode(const Coder& coder) {
        auto g = kit::create<GroupRecord>();
        g->strGroupID = coder.decodeValue("strGroupID").optionalText();
        g->name = coder.decodeValue("name").optionalText();
        // The pointer is null when the field is missing or holds something other than bytes; icon
        // then keeps its empty default.
        if (const auto* icon = coder.decodeValue("icon").data()) {
            g->icon = *icon;
        }
        g->upload = coder.decodeValue("upload").date();
        return g;
    }
};

// A record rebuilt by a constructor, holding another record and a list of them.
class PrivilegeRecord : public kit::Object, public kit::Coding {
public:
    PrivilegeRecord() = default;
    // Registration accepts this constructor in place of a static decode. It has no way to return
    // null, so unlike StrictRecord this class cannot refuse an archive by itself. The version is
    // kept so that a test can see what the coder reported.
    explicit PrivilegeRecord(const Coder& coder)
        : activity(coder.decodeValue("activity").integerValue()),
          notice(coder.decodeValue("notice").integerValue()), main(coder.decodeObject<GroupRecord>("main")),
          groups(coder.decodeValue("groups").array()), versionRead(coder.version()) {}

    std::int64_t activity = 0;
    std::int64_t notice = 0;
    std::shared_ptr<GroupRecord> main;
    std::optional<kit::Array> groups;
    int versionRead = 0;

    void encode(Coder& coder) const override {
        coder.encode("activity", Value(activity));
        coder.encode("notice", Value(notice));
        coder.encode("main", main);
        // An unset list leaves no key behind, which keeps "no list" distinct from an empty list.
        if (groups) {
            coder.encode("groups", Value(*groups));
        }
    }
};

// Refuses archives without its required field.
class StrictRecord : public kit::Object, public kit::Coding {
public:
    void encode(Coder& coder) const override { coder.encode("present", Value(present)); }
    static std::shared_ptr<StrictRecord> decode(const Coder& coder) {
        // Returning null is how a record turns an archive down; the caller of unarchive then gets
        // nothing. Only the presence of the field is tested, not its value.
        if (coder.decodeValue("present").isNone()) {
            return nullptr;
        }
        return kit::create<StrictRecord>();
    }
    bool present = true;
};

// Can encode itself but is missing from the registrations in SetUp, so the archiver has no name to
// write for it.
class Unregistered : public kit::Object, public kit::Coding {
public:
    void encode(Coder&) const override {}
};

// A kit object without the Coding interface: it has no encode to call, whatever is registered.
class NotCoding : public kit::Object {};

// Holds itself: archiving must stop, not recurse forever.
class Loop : public kit::Object, public kit::Coding {
public:
    std::shared_ptr<Loop> next;
    // Encoding next leads straight back into this method when next points to the record itself, so
    // the archiver has to end the recursion; nothing here does.
    void encode(Coder& coder) const override { coder.encode("next", next); }
    static std::shared_ptr<Loop> decode(const Coder&) { return kit::create<Loop>(); }
};

// Holds any value, records included.
class Box : public kit::Object, public kit::Coding {
public:
    Value content;
    void encode(Coder& coder) const override { coder.encode("content", content); }
    static std::shared_ptr<Box> decode(const Coder& coder) {
        auto box = kit::create<Box>();
        box->content = coder.decodeValue("content");
        return box;
    }
};

class ArchiverTest : public kit::testing::Test {
protected:
    // The archive names differ from the C++ class names for the first two records, so archives
    // depend on the registered string alone. Only PrivilegeRecord gives a version; the others rely
    // on the default, which the format test at the end expects to be 1.
    void SetUp() override {
        kit::testing::Test::SetUp();
        Archiver::registerClass<GroupRecord>("CircleGroupVO");
        Archiver::registerClass<PrivilegeRecord>("PrivilegeVO", 2);
        Archiver::registerClass<StrictRecord>("StrictRecord");
        Archiver::registerClass<Loop>("Loop");
        Archiver::registerClass<Box>("Box");
    }

    static std::shared_ptr<GroupRecord> group(std::string id, std::string name) {
        auto g = kit::create<GroupRecord>();
        g->strGroupID = std::move(id);
        g->name = std::move(name);
        return g;
    }

    static kit::Data bytesOf(std::string_view text) { return kit::Data(text.begin(), text.end()); }
};

TEST_F(ArchiverTest, RecordWithNestedRecordsRoundTrips) {
    auto privilege = kit::create<PrivilegeRecord>();
    privilege->activity = 1;
    privilege->notice = 3;
    privilege->main = group("0", "全部");
    // The bytes 0 and 255 are chosen because neither can stand as plain text in JSON; they come
    // back only if data is encoded on the way.
    privilege->main->icon = {0, 255, 10};
    // Half a second has an exact binary form, so the date can be compared for equality after the
    // trip without a tolerance.
    privilege->main->upload = kit::Date(1765504800.5);
    privilege->groups = kit::Array{Value(group("1", "a")), Value(group("2", "b"))};

    kit::Data bytes = Archiver::archive(privilege);
    ASSERT_FALSE(bytes.empty());
    auto back = Archiver::unarchive<PrivilegeRecord>(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->activity, 1);
    EXPECT_EQ(back->notice, 3);
    // The 2 comes from the registration in SetUp; encode writes no version itself.
    EXPECT_EQ(back->versionRead, 2);
    ASSERT_TRUE(back->main);
    EXPECT_EQ(back->main->name, "全部");
    EXPECT_EQ(back->main->icon, (kit::Data{0, 255, 10}));
    EXPECT_EQ(back->main->upload, kit::Date(1765504800.5));
    ASSERT_TRUE(back->groups);
    ASSERT_EQ(back->groups->count(), 2u);
    EXPECT_EQ(back->groups->at(1).objectAs<GroupRecord>()->strGroupID, "2");
}

TEST_F(ArchiverTest, ListOfRecordsKeptInUserDefaults) {
    kit::Array groups{Value(group("0", "全部")), Value(group("7", "社团"))};
    // The array is archived as one value, so the defaults hold a single block of bytes and need to
    // know nothing of GroupRecord.
    kit::UserDefaults::standard().setObject(Value(Archiver::archive(Value(groups))), "kCircleGroup");
    // Dropping the shared instance between write and read means the bytes have to come through a
    // fresh call to standard().
    kit::UserDefaults::resetStandard();

    auto stored = kit::UserDefaults::standard().dataForKey("kCircleGroup");
    ASSERT_TRUE(stored);
    auto list = Archiver::unarchiveValue(*stored).array();
    ASSERT_TRUE(list);
    // Callers go on editing a list they have read back, so an unarchived array must be mutable.
    EXPECT_TRUE(list->isMutable());
    ASSERT_EQ(list->count(), 2u);
    EXPECT_EQ(list->at(1).objectAs<GroupRecord>()->name, "社团");
    EXPECT_FALSE(list->at(0).objectAs<GroupRecord>()->upload);
}

TEST_F(ArchiverTest, PlainValuesRoundTrip) {
    // The key "$data" is also the tag the format uses for bytes, as the handwritten archives below
    // show. A dictionary that happens to use it must come back as a dictionary. The null entry
    // must likewise stay present.
    Value value(
        kit::Dictionary{{"n", Value::null()}, {"$data", Value("looks like a tag")}, {"r", Value(1.0)}});
    Value back = Archiver::unarchiveValue(Archiver::archive(value));
    EXPECT_TRUE(back.isEqual(value)) << back.description();
    // JSON text can blur 1.0 and 1, so the kind of the number is checked by itself.
    EXPECT_TRUE(back["r"].isReal());
}

TEST_F(ArchiverTest, UndecodableBytesGiveNothing) {
    auto privilege = kit::create<PrivilegeRecord>();
    privilege->main = group("1", "x");
    // A valid archive is needed for the "truncated" case, which keeps its first half. The check
    // that it is not empty keeps that case from becoming a copy of "empty".
    kit::Data good = Archiver::archive(privilege);
    ASSERT_FALSE(good.empty());

    struct Case {
        const char* what;
        kit::Data bytes;
    };
    // The cases fail at successive stages: reading the JSON, finding class, version and fields,
    // decoding a nested value, and finally the record's own refusal. One bad nested part must void
    // the whole archive, not just leave its field blank.
    const Case cases[] = {
        {"empty", {}},
        {"garbage", {0xFF, 0x00, 0x13}},
        {"truncated", kit::Data(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))},
        {"not an object form", bytesOf("[1,2,3]")},
        {"unknown class", bytesOf(R"({"class":"Nobody","version":1,"fields":{}})")},
        {"missing version", bytesOf(R"({"class":"CircleGroupVO","fields":{}})")},
        {"fields not a dictionary", bytesOf(R"({"class":"CircleGroupVO","version":1,"fields":[]})")},
        {"bad nested data",
         bytesOf(R"({"class":"CircleGroupVO","version":1,"fields":{"icon":{"$data":"@@"}}})")},
        {"unknown nested class",
         bytesOf(
             R"({"class":"PrivilegeVO","version":2,"fields":{"main":{"$object":{"class":"Nobody","version":1,"fields":{}}}}})")},
        {"decode refuses", bytesOf(R"({"class":"StrictRecord","version":1,"fields":{}})")},
        {"value without root", bytesOf(R"({"class":"kit.Value","version":1,"fields":{}})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both entry points are tried. For archives that name CircleGroupVO or StrictRecord the
        // typed call would give nothing anyway, since the class differs, so there the untyped call
        // is the telling one.
        EXPECT_TRUE(Archiver::unarchiveValue(c.bytes).isNone());
        EXPECT_FALSE(Archiver::unarchive<PrivilegeRecord>(c.bytes));
    }
}

TEST_F(ArchiverTest, AnotherClassThanAskedGivesNothing) {
    kit::Data bytes = Archiver::archive(group("1", "x"));
    // The same bytes are first read as their own class, which shows that the refusal on the next
    // line is due to the type asked for and not to a bad archive.
    EXPECT_TRUE(Archiver::unarchive<GroupRecord>(bytes));
    EXPECT_FALSE(Archiver::unarchive<PrivilegeRecord>(bytes));
}

TEST_F(ArchiverTest, WhatCannotBeArchivedGivesNoBytes) {
    // A value that holds nothing is not the same as null: null inside a dictionary is archived in
    // PlainValuesRoundTrip, while this gives no bytes.
    EXPECT_TRUE(Archiver::archive(Value()).empty());
    EXPECT_TRUE(Archiver::archive(kit::create<Unregistered>()).empty());
    EXPECT_TRUE(Archiver::archive(kit::create<NotCoding>()).empty());
    // A single element that cannot be archived fails the whole array; it is not silently dropped.
    EXPECT_TRUE(Archiver::archive(Value(kit::Array{Value(kit::create<NotCoding>())})).empty());

    auto loop = kit::create<Loop>();
    loop->next = loop;
    EXPECT_TRUE(Archiver::archive(loop).empty());
    // Clearing next breaks the cycle of shared pointers, without which the record would never be
    // freed. It also shows that the same record can be archived once it no longer holds itself.
    loop->next.reset();
    EXPECT_FALSE(Archiver::archive(loop).empty());
}

// boxes records, each holding its inner record wrapped in levels arrays.
std::shared_ptr<Box> nestedBoxes(int boxes, int levels) {
    // Built from the inside out: the first box holds the number 1, each later one the box before
    // it. For example, nestedBoxes(2, 1) gives a box holding [box holding [1]]. With no boxes the
    // result is null.
    std::shared_ptr<Box> inner;
    for (int b = 0; b < boxes; ++b) {
        auto box = kit::create<Box>();
        Value content = inner ? Value(inner) : Value(1);
        for (int i = 0; i < levels; ++i) {
            content = kit::Array{content};
        }
        box->content = content;
        inner = box;
    }
    return inner;
}

// The same as an archive's text, written by hand as a hostile file would be.
std::string nestedBoxesText(int boxes, int levels) {
    std::string text = "1";
    for (int b = 0; b < boxes; ++b) {
        std::string content = text;
        for (int i = 0; i < levels; ++i) {
            content = "[" + content + "]";
        }
        text = R"({"class":"Box","version":1,"fields":{"content":)" + content + "}}";
        // Only inner records carry the "$object" tag; the outermost stays bare because it is the
        // root of the archive. So nestedBoxesText(1, 2) is one record whose content is [[1]], with
        // no tag at all.
        if (b + 1 < boxes) {
            text = R"({"$object":)" + text + "}";
        }
    }
    return text;
}

TEST_F(ArchiverTest, OneDepthLimitHoldsForTheWholeDocument) {
    // Shallow enough: both ways.
    auto fine = Archiver::unarchive<Box>(Archiver::archive(nestedBoxes(3, 20)));
    ASSERT_TRUE(fine);
    EXPECT_TRUE(Archiver::unarchive<Box>(bytesOf(nestedBoxesText(3, 20))));

    // Each record's value alone stays well under the limit; together they pass it.
    const int levels = kit::tagged::kMaxDepth / 2;
    // Three boxes of half the limit each make one and a half times the limit in arrays alone. A
    // count that began again at each record would let this through.
    EXPECT_TRUE(Archiver::archive(nestedBoxes(3, levels)).empty());
    const std::string text = nestedBoxesText(3, levels);
    // The brackets all nest inside one another, so their count is the depth of the arrays. It must
    // stay under the JSON reader's own limit, or the refusal below would say nothing about the
    // archiver's.
    ASSERT_LT(std::count(text.begin(), text.end(), '['), kit::json::kMaxDepth)
        << "the JSON reader would refuse";
    EXPECT_FALSE(Archiver::unarchive<Box>(bytesOf(text)));
    // Many records of shallow values add up the same way.
    EXPECT_TRUE(Archiver::archive(nestedBoxes(kit::tagged::kMaxDepth, 1)).empty());
    // The arrays alone reach only half the limit here, so the nesting that the records themselves
    // add has to count as well.
    EXPECT_FALSE(Archiver::unarchive<Box>(bytesOf(nestedBoxesText(kit::tagged::kMaxDepth / 2, 1))));
    // A plain value is held to the same limit.
    Value deep = 1;
    // Wraps the number in exactly kMaxDepth arrays, which is already one step too many once the
    // number inside is counted.
    for (int i = 0; i < kit::tagged::kMaxDepth; ++i) {
        deep = kit::Array{deep};
    }
    EXPECT_TRUE(Archiver::archive(deep).empty());
}

TEST_F(ArchiverTest, TheFormatIsJsonWithClassAndVersion) {
    kit::Data bytes = Archiver::archive(group("5", "n"));
    // Looking for the parts one by one leaves the order of the keys free, but not the spacing: a
    // blank after a colon would make these checks fail.
    std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("\"class\":\"CircleGroupVO\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"version\":1"), std::string::npos) << text;
    EXPECT_NE(text.find("\"fields\":{"), std::string::npos) << text;
    EXPECT_TRUE(Archiver::isRegistered("CircleGroupVO"));
    EXPECT_FALSE(Archiver::isRegistered("Nobody"));
}

} // namespace
