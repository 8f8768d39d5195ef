/*
 * Checks the mapper that moves data between dictionaries, records and archived bytes. Each record
 * class lists its fields in a schema, and fromDictionary, fill, listFromArray, map, toDictionary,
 * archive and unarchive work from that table. The small MB records below exist for these tests and
 * cover texts, numbers, flags, nested records, lists, key paths, a custom reader, inheritance and
 * a record that can hold itself. Input of the wrong shape must leave fields unset or give null,
 * not fail.
 */
#include "Entity/ModelBase.h"
#include "support/Helpers.h"

#include "kit/foundation/Json.h"
#include "kit/testing/Fixture.h"

#include <climits>
#include <functional>

namespace pellak {
namespace {

// Records of every field kind the mapper supports.
struct MBChild : Record<MBChild> {
    // An optional text tells "no value" apart from an empty text; a plain std::string field
    // cannot.
    std::optional<std::string> name;
    std::int64_t age = 0;
    static const model::Schema& fields();
};

// Custom reader for one field: it gets the raw reply value instead of a converted one. Only the
// exact text "found" gives 1, and the kind is checked first so that text() is read only for a
// text.
std::int64_t readFound(const kit::Value& value) {
    return value.isText() && *value.text() == "found" ? 1 : 0;
}

struct MBParent : Record<MBParent> {
    std::optional<std::string> idNumber;
    std::string title;
    std::int64_t count = 0;
    // Narrower than count, so that clamping can be tested: 1e12 does not fit and becomes INT_MAX.
    std::int32_t small = 0;
    bool flag = false;
    double ratio = 0;
    std::shared_ptr<MBChild> child;
    std::vector<std::shared_ptr<MBChild>> children;
    std::vector<std::string> tags;
    // Holds elements of any kind as they came, including null, unlike tags, which keeps only texts
    // and numbers.
    kit::Array raw;
    std::optional<std::string> schoolName;
    std::int64_t kind = 0;
    // Read from replies and written by toDictionary, but kept out of archives by the NotArchived
    // mark in the schema.
    std::optional<std::string> secret;
    std::optional<std::string> undeclared; // not in the table: the mapper never touches it
    static const model::Schema& fields();
};

// The second template argument names the base record. The schema of this class lists only its own
// two fields, and the mapper adds those of MBParent.
struct MBDerived : Record<MBDerived, MBParent> {
    std::optional<std::string> extra;
    std::vector<std::shared_ptr<MBChild>> photos;
    static const model::Schema& fields();
};

// A record that holds a record of its own class.
struct MBNode : Record<MBNode> {
    std::optional<std::string> name;
    // Can point back to the same record, which makes a cycle of shared pointers. Whoever builds
    // one must reset it, or the record is never freed.
    std::shared_ptr<MBNode> next;
    static const model::Schema& fields();
};

// Never made through create() before the archive test reads it back.
struct MBOrphan : Record<MBOrphan> {
    std::int64_t value = 0;
    static const model::Schema& fields();
};

// The table is a local static, so it is built once, on the first call, and later calls return the
// same object. The quoted class name is what archives store to find the class again, so renaming
// it would make existing archives unreadable.
const model::Schema& MBChild::fields() {
    static const auto schema = model::schema<MBChild>("MBChild")({
        {"name", &MBChild::name},
        {"age", &MBChild::age},
    });
    return schema;
}

// An entry gives the field name, the member and, where it differs, the reply key. A dot in the
// key, as in "schoolDTO.name", steps into a nested dictionary. A fourth item is either a reader or
// a mark, and nullptr as the key keeps the field's own name, as for secret.
const model::Schema& MBParent::fields() {
    static const auto schema = model::schema<MBParent>("MBParent")({
        {"idNumber", &MBParent::idNumber, "id"},
        {"title", &MBParent::title},
        {"count", &MBParent::count},
        {"small", &MBParent::small},
        {"flag", &MBParent::flag},
        {"ratio", &MBParent::ratio},
        {"child", &MBParent::child, "childDTO"},
        {"children", &MBParent::children},
        {"tags", &MBParent::tags},
        {"raw", &MBParent::raw},
        {"schoolName", &MBParent::schoolName, "schoolDTO.name"},
        {"kind", &MBParent::kind, "type", &readFound},
        {"secret", &MBParent::secret, nullptr, model::NotArchived},
    });
    return schema;
}

const model::Schema& MBDerived::fields() {
    static const auto schema = model::schema<MBDerived>("MBDerived")({
        {"extra", &MBDerived::extra},
        {"photos", &MBDerived::photos, "imgs"},
    });
    return schema;
}

const model::Schema& MBNode::fields() {
    static const auto schema = model::schema<MBNode>("MBNode")({
        {"name", &MBNode::name},
        {"next", &MBNode::next},
    });
    return schema;
}

const model::Schema& MBOrphan::fields() {
    static const auto schema = model::schema<MBOrphan>("MBOrphan")({{"value", &MBOrphan::value}});
    return schema;
}

using kit::testing::json;

class ModelBaseTest : public kit::testing::Test {};

// ---- coercions ----

struct CoercionCase {
    const char* reply;
    // Takes the whole record, so that each case can test whichever field its reply sets.
    std::function<bool(const MBParent&)> holds;
};

// Runs one small reply per case through fromDictionary and tests a single field. Values that
// cannot be converted leave the default, so the expected results are 0, false, empty or no value.
TEST_F(ModelBaseTest, CoercesReplyValuesIntoFieldTypes) {
    // Number texts are read from the front: "  -7 apples" gives -7 and "abc" gives 0. Fractions
    // are cut off, so 3.9 gives 3. The value 9007199254740993 is 2^53 + 1, which a double cannot
    // hold exactly, so that case fails if integers ever pass through a double.
    const std::vector<CoercionCase> cases = {
        // texts
        {R"({"id": "a7"})", [](const MBParent& r) { return r.idNumber == "a7"; }},
        {R"({"id": 42})", [](const MBParent& r) { return r.idNumber == "42"; }},
        {R"({"id": 12345678901234})", [](const MBParent& r) { return r.idNumber == "12345678901234"; }},
        {R"({"id": 12.5})", [](const MBParent& r) { return r.idNumber == "12.5"; }},
        {R"({"id": true})", [](const MBParent& r) { return r.idNumber == "1"; }},
        {R"({"id": ""})", [](const MBParent& r) { return r.idNumber == ""; }},
        {R"({"id": null})", [](const MBParent& r) { return !r.idNumber; }},
        {R"({})", [](const MBParent& r) { return !r.idNumber && r.title.empty(); }},
        {R"({"id": [1, 2]})", [](const MBParent& r) { return !r.idNumber; }},
        {R"({"id": {"a": 1}})", [](const MBParent& r) { return !r.idNumber; }},
        {R"({"title": 7})", [](const MBParent& r) { return r.title == "7"; }},
        // integers
        {R"({"count": 42})", [](const MBParent& r) { return r.count == 42; }},
        {R"({"count": "42"})", [](const MBParent& r) { return r.count == 42; }},
        {R"({"count": "  -7 apples"})", [](const MBParent& r) { return r.count == -7; }},
        {R"({"count": "abc"})", [](const MBParent& r) { return r.count == 0; }},
        {R"({"count": 3.9})", [](const MBParent& r) { return r.count == 3; }},
        {R"({"count": true})", [](const MBParent& r) { return r.count == 1; }},
        {R"({"count": null})", [](const MBParent& r) { return r.count == 0; }},
        {R"({"count": [5]})", [](const MBParent& r) { return r.count == 0; }},
        {R"({"count": 9007199254740993})", [](const MBParent& r) { return r.count == 9007199254740993LL; }},
        {R"({"small": 1e12})", [](const MBParent& r) { return r.small == INT_MAX; }},
        {R"({"small": "-3"})", [](const MBParent& r) { return r.small == -3; }},
        // flags
        {R"({"flag": true})", [](const MBParent& r) { return r.flag; }},
        {R"({"flag": 2})", [](const MBParent& r) { return r.flag; }},
        {R"({"flag": "YES"})", [](const MBParent& r) { return r.flag; }},
        {R"({"flag": "true"})", [](const MBParent& r) { return r.flag; }},
        {R"({"flag": "no"})", [](const MBParent& r) { return !r.flag; }},
        {R"({"flag": 0})", [](const MBParent& r) { return !r.flag; }},
        {R"({"flag": {}})", [](const MBParent& r) { return !r.flag; }},
        // reals
        {R"({"ratio": "2.5"})", [](const MBParent& r) { return r.ratio == 2.5; }},
        {R"({"ratio": 3})", [](const MBParent& r) { return r.ratio == 3.0; }},
        // lists of texts keep texts and numbers only
        {R"({"tags": ["a", 1, null, {}, 2.5]})",
         [](const MBParent& r) {
             // Of the five elements, null and the empty dictionary are dropped and the two numbers
             // become texts, which leaves three.
             return r.tags == std::vector<std::string>{"a", "1", "2.5"};
         }},
        {R"({"tags": "a"})", [](const MBParent& r) { return r.tags.empty(); }},
        // untyped lists keep their elements
        {R"({"raw": [1, "x", null]})",
         [](const MBParent& r) { return r.raw.count() == 3 && r.raw.isMutable(); }},
        {R"({"raw": {"x": 1}})", [](const MBParent& r) { return r.raw.empty(); }},
        // key paths
        {R"({"schoolDTO": {"name": "North"}})", [](const MBParent& r) { return r.schoolName == "North"; }},
        {R"({"schoolDTO": "North"})", [](const MBParent& r) { return !r.schoolName; }},
        {R"({"schoolDTO": null})", [](const MBParent& r) { return !r.schoolName; }},
        // a reader of its own
        {R"({"type": "found"})", [](const MBParent& r) { return r.kind == 1; }},
        {R"({"type": "lost"})", [](const MBParent& r) { return r.kind == 0; }},
        {R"({"type": 1})", [](const MBParent& r) { return r.kind == 0; }},
    };
    for (const auto& c : cases) {
        // Each case gets a new record, so no value from an earlier reply can satisfy a later
        // check.
        auto record = MBParent::fromDictionary(json(c.reply));
        ASSERT_TRUE(record) << c.reply;
        // On failure this prints the reply and everything the record holds, because the lambda
        // alone would only say false.
        EXPECT_TRUE(c.holds(*record))
            << c.reply << " gave " << kit::Value(record->toDictionary()).description();
    }
}

TEST_F(ModelBaseTest, ReadsDeclaredKeysOnlyAndIgnoresUnknownOnes) {
    auto record =
        MBParent::fromDictionary(json(R"({"idNumber": "x", "id": "y", "undeclared": "u", "zzz": 1})"));
    ASSERT_TRUE(record);
    // idNumber is declared with the key "id", so the value "x" under the field's own name is not
    // read.
    EXPECT_EQ(record->idNumber, "y");
    EXPECT_FALSE(record->undeclared);
}

TEST_F(ModelBaseTest, MissingAndNullKeysLeaveFieldsAsTheyAre) {
    auto record = MBParent::create();
    record->idNumber = "keep";
    record->count = 5;
    record->child = MBChild::create();
    // fill() works on a record that already has values. Null counts as missing here, so it cannot
    // be used to clear a field.
    record->fill(json(R"({"id": null, "childDTO": null, "children": null, "flag": true})"));
    EXPECT_EQ(record->idNumber, "keep");
    EXPECT_EQ(record->count, 5);
    EXPECT_TRUE(record->child);
    // Shows that the call did fill the record, so the unchanged fields above are not merely the
    // result of a reply that was ignored.
    EXPECT_TRUE(record->flag);
}

// ---- nested records and lists ----

TEST_F(ModelBaseTest, BuildsNestedRecordsAndListElements) {
    auto record = MBParent::fromDictionary(json(R"({
        "childDTO": {"name": "Lin", "age": "19"},
        "children": [{"name": "a"}, "text", null, 3, [], {"name": "b", "age": 2}]
    })"));
    ASSERT_TRUE(record);
    ASSERT_TRUE(record->child);
    EXPECT_EQ(record->child->name, "Lin");
    EXPECT_EQ(record->child->age, 19);
    // Six elements arrive, but the text, the null, the number and the empty array are no
    // dictionaries. The two that are move together, so "b" sits at index 1.
    ASSERT_EQ(record->children.size(), 2u);
    EXPECT_EQ(record->children[0]->name, "a");
    EXPECT_EQ(record->children[1]->age, 2);
}

TEST_F(ModelBaseTest, WrongShapesFillNothingAndNeverFail) {
    auto record =
        MBParent::fromDictionary(json(R"({"childDTO": [{"name": "x"}], "children": {"name": "x"}})"));
    ASSERT_TRUE(record);
    // A list is not searched for its first record, and a single dictionary is not wrapped into a
    // list.
    EXPECT_FALSE(record->child);
    EXPECT_TRUE(record->children.empty());

    // The two entry points differ on such input: fromDictionary returns null, while fill() leaves
    // the existing record as it was.
    for (const char* notADictionary : {R"([{"id": "1"}])", R"("text")", "12", "null"}) {
        EXPECT_FALSE(MBParent::fromDictionary(json(notADictionary))) << notADictionary;
        auto filled = MBParent::create();
        filled->fill(json(notADictionary));
        EXPECT_FALSE(filled->idNumber);
    }
    EXPECT_FALSE(MBParent::fromDictionary(kit::Value()));
}

TEST_F(ModelBaseTest, ListFromArrayKeepsOrderAndSkipsNonDictionaries) {
    auto list = MBChild::listFromArray(json(R"([{"name": "1"}, null, "x", {"name": "2"}, {}])"));
    // The empty dictionary still counts as a record, so three of the five elements remain and the
    // last one has no name.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->name, "1");
    EXPECT_EQ(list[1]->name, "2");
    EXPECT_FALSE(list[2]->name);
    EXPECT_TRUE(MBChild::listFromArray(json(R"({"name": "1"})")).empty());
    EXPECT_TRUE(MBChild::listFromArray(kit::Value()).empty());
}

TEST_F(ModelBaseTest, FillsTheNamedFieldsOnly) {
    auto record = MBParent::create();
    // The second argument holds field names, not reply keys: "idNumber" selects the value under
    // "id". A name that no field has is ignored.
    record->fill(json(R"({"id": 1, "title": "t", "count": 3, "schoolDTO": {"name": "n"}})"),
                 {"idNumber", "schoolName", "noSuchField"});
    EXPECT_EQ(record->idNumber, "1");
    EXPECT_EQ(record->schoolName, "n");
    EXPECT_TRUE(record->title.empty());
    EXPECT_EQ(record->count, 0);
}

// ---- inheritance and key maps ----

TEST_F(ModelBaseTest, DerivedRecordsReadTheirBaseFieldsToo) {
    auto record = MBDerived::fromDictionary(json(R"({"id": 9, "extra": "e", "imgs": [{"name": "p"}]})"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->idNumber, "9");
    EXPECT_EQ(record->extra, "e");
    ASSERT_EQ(record->photos.size(), 1u);
    // The name is that of the derived class, although idNumber comes from the base.
    EXPECT_EQ(record->className(), "MBDerived");
}

TEST_F(ModelBaseTest, KeyMapAnswersTheRenamedFieldsWithTheBasePairs) {
    // Only fields whose reply key differs from their name appear. title, extra and the like are
    // left out, and so is secret, whose key is nullptr.
    kit::Dictionary expected{{"idNumber", "id"},
                             {"child", "childDTO"},
                             {"schoolName", "schoolDTO.name"},
                             {"kind", "type"},
                             {"photos", "imgs"}};
    EXPECT_EQ(MBDerived::map(), expected);
    EXPECT_TRUE(MBChild::map().empty());
}

// ---- to dictionary ----

TEST_F(ModelBaseTest, ToDictionaryWritesReplyKeysAndRoundTrips) {
    auto record = MBParent::fromDictionary(json(R"({
        "id": 7, "title": "T", "count": "12", "flag": 1, "ratio": 0.5,
        "childDTO": {"name": "c"}, "children": [{"age": 3}], "tags": ["x"], "raw": [1, "y"],
        "schoolDTO": {"name": "S"}, "secret": "s"
    })"));
    ASSERT_TRUE(record);
    kit::Dictionary dictionary = record->toDictionary();
    // The reply had the number 7. The dictionary is written from the fields, so it holds the text
    // that idNumber stores and not the value that came in.
    EXPECT_EQ(dictionary["id"], kit::Value("7"));
    EXPECT_EQ(dictionary["count"], kit::Value(12));
    EXPECT_EQ(dictionary["childDTO"]["name"], kit::Value("c"));
    // The dotted key is split again on the way out, so the name returns to its nested dictionary.
    EXPECT_EQ(dictionary["schoolDTO"]["name"], kit::Value("S"));
    EXPECT_FALSE(dictionary.contains("undeclared"));

    auto again = MBParent::fromDictionary(dictionary);
    ASSERT_TRUE(again);
    // The dictionaries are compared with each other and not with the first reply, since the
    // conversions have already changed some kinds: "12" became 12.
    EXPECT_EQ(again->toDictionary(), dictionary);

    // Absent texts and missing records are left out rather than written as empty.
    kit::Dictionary empty = MBParent::create()->toDictionary();
    EXPECT_FALSE(empty.contains("id"));
    EXPECT_FALSE(empty.contains("childDTO"));
    EXPECT_FALSE(empty.contains("schoolDTO"));
    // title is a plain std::string and cannot be absent, so it is written even when empty.
    EXPECT_EQ(empty["title"], kit::Value(""));
}

TEST_F(ModelBaseTest, ARecordHoldingItselfDoesNotRecurseForEver) {
    auto node = MBNode::create();
    node->name = "loop";
    // The record now holds a shared pointer to itself. A walk that followed next without a check
    // would never end.
    node->next = node;
    kit::Dictionary dictionary = node->toDictionary();
    EXPECT_EQ(dictionary["name"], kit::Value("loop"));
    // toDictionary still gives the name for such a record, but archiving gives up as a whole and
    // returns no bytes.
    EXPECT_TRUE(model::archive(kit::Value(node)).empty());
    node->next.reset(); // break the cycle so the record is freed
}

// ---- archives ----

TEST_F(ModelBaseTest, ArchiveRoundTripsEveryArchivedField) {
    // The archived fields get values other than their defaults, so one lost on the way shows up as
    // a difference.
    auto record = MBDerived::fromDictionary(json(R"({
        "id": "i", "title": "T", "count": 12, "small": 3, "flag": true, "ratio": 0.25,
        "childDTO": {"name": "c", "age": 4}, "children": [{"name": "a"}, {"name": "b"}],
        "tags": ["x", "y"], "raw": [1, "y", null], "schoolDTO": {"name": "S"}, "type": "found",
        "secret": "s", "extra": "e", "imgs": [{"name": "p"}]
    })"));
    ASSERT_TRUE(record);
    // Set by hand, since no reply can fill it. It must be gone after the round trip because the
    // schema does not list it.
    record->undeclared = "u";

    kit::Data bytes = model::archive(kit::Value(record));
    ASSERT_FALSE(bytes.empty());
    auto back = MBDerived::unarchive(bytes);
    ASSERT_TRUE(back);
    EXPECT_NE(back.get(), record.get());

    // toDictionary does write secret, so it has to be removed before the comparison with a record
    // that was restored without it.
    auto expected = record->toDictionary();
    expected.remove("secret"); // not archived
    EXPECT_EQ(back->toDictionary(), expected);
    // readFound turns anything but the text "found" into 0, so a restored number passed through it
    // would be lost. A 1 here shows that this does not happen.
    EXPECT_EQ(back->kind, 1);
    EXPECT_FALSE(back->secret);
    EXPECT_FALSE(back->undeclared);
    ASSERT_EQ(back->children.size(), 2u);
    EXPECT_EQ(back->children[1]->name, "b");

    // A derived record is also one of its base class.
    EXPECT_TRUE(MBParent::unarchive(bytes));
    // A base record is not a derived one.
    EXPECT_FALSE(MBDerived::unarchive(model::archive(kit::Value(MBParent::create()))));
}

TEST_F(ModelBaseTest, ArchivesListsOfRecords) {
    kit::Array list{kit::Value(MBChild::fromDictionary(json(R"({"name": "a"})"))),
                    kit::Value(MBChild::fromDictionary(json(R"({"name": "b"})")))};
    // The untyped unarchive returns a value of whatever kind was archived, here an array, so the
    // kind and count are checked before an element is read.
    kit::Value back = model::unarchive(model::archive(list));
    ASSERT_TRUE(back.isArray());
    ASSERT_EQ(back.count(), 2u);
    // objectAs hands out the element as an MBChild, and the pointer is tested before use because a
    // value need not hold one.
    auto second = back.at(1).objectAs<MBChild>();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name, "b");
}

TEST_F(ModelBaseTest, UndecodableArchivesGiveNothing) {
    kit::Data good = model::archive(kit::Value(MBChild::create()));
    // Half of an empty archive would be empty too, and the truncated case below would then only
    // repeat the empty one.
    ASSERT_FALSE(good.empty());
    // The cast gives the iterator arithmetic a signed offset, as size() is unsigned.
    kit::Data truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    const std::string garbage = "not an archive";
    // Covers no bytes, a good archive cut in half and bytes that never were an archive. The typed
    // call gives null for each of them and the untyped one gives no value.
    for (const kit::Data& bytes : {kit::Data(), truncated, kit::Data(garbage.begin(), garbage.end())}) {
        EXPECT_FALSE(MBChild::unarchive(bytes));
        EXPECT_TRUE(model::unarchive(bytes).isNone());
    }
    // An archive of another class is not this class.
    EXPECT_FALSE(MBChild::unarchive(model::archive(kit::Value(MBNode::create()))));
}

TEST_F(ModelBaseTest, ArchivedFieldsOfTheWrongKindAreCoercedOrSkipped) {
    // What an older or damaged archive may hold: numbers as texts, texts as numbers, junk.
    std::string text = R"({"class": "MBParent", "version": 1, "fields": {
        "idNumber": 5, "count": "17", "flag": "YES", "child": "not a record",
        "children": [1, "x"], "tags": "x", "secret": "s"}})";
    // The archive is written by hand, and its keys are field names such as "idNumber" and "child",
    // not the reply keys "id" and "childDTO". Renaming a field therefore affects stored archives
    // even when its reply key stays the same.
    auto record = MBParent::unarchive(kit::Data(text.begin(), text.end()));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->idNumber, "5");
    // Archived values are converted like reply values: 5 becomes "5", "17" becomes 17 and "YES"
    // becomes true.
    EXPECT_EQ(record->count, 17);
    EXPECT_TRUE(record->flag);
    EXPECT_FALSE(record->child);
    EXPECT_TRUE(record->children.empty());
    EXPECT_TRUE(record->tags.empty());
    // The NotArchived mark holds for reading as well, so a secret found in an archive is ignored.
    EXPECT_FALSE(record->secret);
}

TEST_F(ModelBaseTest, ClassesAreKnownBeforeAnyRecordOfThemIsMade) {
    // Archives written by an earlier run are read before anything creates a record of the class.
    EXPECT_TRUE(kit::Archiver::isRegistered("MBOrphan"));
    std::string text = R"({"class": "MBOrphan", "version": 1, "fields": {"value": 3}})";
    // The class is found by the name in the text alone, so "MBOrphan" must match the name given to
    // its schema exactly.
    auto orphan = model::unarchive(kit::Data(text.begin(), text.end())).objectAs<MBOrphan>();
    ASSERT_TRUE(orphan);
    EXPECT_EQ(orphan->value, 3);
}

} // namespace
} // namespace pellak
