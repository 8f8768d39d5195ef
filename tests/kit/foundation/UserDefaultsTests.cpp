/*
 * Checks a key-value store that answers from memory and writes its changes through to a JSON file,
 * with a second good copy beside it. Most tests set values through defaults(), call relaunch() to
 * drop the memory, and read again, so that the answer has to come from the disk. Others damage,
 * remove or add files behind the store's back and check what the next load recovers. The batch
 * tests use a store on a file of their own that counts its writes, to show when changes held in
 * memory reach the disk.
 */
#include "kit/foundation/UserDefaults.h"

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/TaggedJson.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using kit::Array;
using kit::Dictionary;
using kit::UserDefaults;
using kit::Value;

class UserDefaultsTest : public kit::testing::Test {
protected:
    UserDefaults& defaults() { return UserDefaults::standard(); }
    // Drops the in-memory state so the next read comes from the file.
    void relaunch() { UserDefaults::resetStandard(); }
};

// Stands for a value the file has no form for, used to provoke a refusal.
class StoredThing : public kit::Object {};

TEST_F(UserDefaultsTest, EveryKindButObjectsSurvivesARelaunch) {
    struct Case {
        const char* key;
        Value value;
        Value::Kind kind;
    };
    // Several values are picked to show a loss of kind or precision. 9007199254740993 is 2^53 + 1,
    // which a double would turn into 9007199254740992; 3.0 has to come back as a real and not as
    // the integer 3; empty text and empty data must stay apart from each other and from null.
    const Case cases[] = {
        {"null", Value::null(), Value::Kind::Null},
        {"bool", Value(true), Value::Kind::Bool},
        {"integer", Value(-42), Value::Kind::Integer},
        {"big", Value(9007199254740993LL), Value::Kind::Integer},
        {"real", Value(2.5), Value::Kind::Real},
        {"integralReal", Value(3.0), Value::Kind::Real},
        {"text", Value("中文 \"quoted\""), Value::Kind::Text},
        {"emptyText", Value(""), Value::Kind::Text},
        {"data", Value(kit::Data{0, 1, 254, 255}), Value::Kind::Data},
        {"emptyData", Value(kit::Data{}), Value::Kind::Data},
        {"date", Value(kit::Date(1765504800.25)), Value::Kind::Date},
        {"array", Value(Array{Value(1), Value("two"), Value::null(), Value(kit::Date(5))}),
         Value::Kind::Array},
        {"dictionary", Value(Dictionary{{"a", Value(1)}, {"n", Value::null()}, {"d", Value(kit::Data{7})}}),
         Value::Kind::Dictionary},
        // Dictionaries shaped like the file's own markers stay plain dictionaries.
        {"tagLike", Value(Dictionary{{"$data", Value("not base64!")}}), Value::Kind::Dictionary},
        {"nestedTagLike", Value(Dictionary{{"x", Value(Dictionary{{"$date", Value("no")}})}}),
         Value::Kind::Dictionary},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(defaults().setObject(c.value, c.key)) << c.key;
    }
    // All cases are stored before the one relaunch, so they also have to live together in a single
    // file.
    relaunch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Value read = defaults().objectForKey(c.key);
        // The kind needs its own check, because isEqual compares numbers by value and would accept
        // the integer 3 for the real 3.0.
        EXPECT_EQ(read.kind(), c.kind);
        EXPECT_TRUE(read.isEqual(c.value)) << read.description();
    }
    auto array = defaults().arrayForKey("array");
    ASSERT_TRUE(array);
    // The date inside the array must be restored as a date too, so the file's markers have to work
    // below the top level.
    EXPECT_TRUE(array->at(3).isDate());
}

TEST_F(UserDefaultsTest, TypedReadsConvertAsFoundationDoes) {
    defaults().setObject(Value("  12abc"), "text12");
    defaults().setObject(Value("YES"), "yes");
    defaults().setObject(Value("no"), "no");
    defaults().setObject(Value(3.75), "real");
    defaults().setObject(Value(7), "seven");
    defaults().setObject(Value(Array{Value(1)}), "array");
    defaults().setObject(Value(kit::Data{1}), "data");

    // Leading spaces are skipped and reading stops at the first character that is not a digit, so
    // "  12abc" gives 12.
    EXPECT_EQ(defaults().integerForKey("text12"), 12);
    EXPECT_TRUE(defaults().boolForKey("yes"));
    EXPECT_FALSE(defaults().boolForKey("no"));
    // The fraction is cut off, not rounded: 3.75 gives 3.
    EXPECT_EQ(defaults().integerForKey("real"), 3);
    EXPECT_EQ(defaults().integerForKey("array"), 0);
    EXPECT_FALSE(defaults().boolForKey("missing"));

    // Numbers are turned into text on reading, while a container or a missing key gives an empty
    // optional instead of some printed form.
    EXPECT_EQ(defaults().stringForKey("seven"), "7");
    EXPECT_EQ(defaults().stringForKey("real"), "3.75");
    EXPECT_EQ(defaults().stringForKey("text12"), "  12abc");
    EXPECT_FALSE(defaults().stringForKey("array"));
    EXPECT_FALSE(defaults().stringForKey("missing"));

    // Containers and data are not converted: a value of another kind reads as absent.
    EXPECT_FALSE(defaults().arrayForKey("seven"));
    EXPECT_FALSE(defaults().dictionaryForKey("array"));
    EXPECT_EQ(defaults().dataForKey("data"), kit::Data{1});
    EXPECT_FALSE(defaults().dataForKey("seven"));
}

TEST_F(UserDefaultsTest, SettingNoneRemovesTheKey) {
    defaults().setObject(Value("x"), "key");
    // A none value means removal and counts as success. Value::null() is different: it is a value
    // of its own, which the store keeps.
    EXPECT_TRUE(defaults().setObject(Value(), "key"));
    EXPECT_TRUE(defaults().objectForKey("key").isNone());
    defaults().setInteger(5, "other");
    defaults().removeObjectForKey("other");
    // The removals have to reach the file as well, or the old values would return here.
    relaunch();
    EXPECT_TRUE(defaults().objectForKey("key").isNone());
    EXPECT_TRUE(defaults().objectForKey("other").isNone());
}

TEST_F(UserDefaultsTest, SettingTheValueAKeyHoldsWritesNothing) {
    defaults().setObject(Value(Dictionary{{"a", Value(1)}}), "key");
    const auto copy = defaults().filePath().string() + kit::ValueStore::kCopySuffix;
    ASSERT_TRUE(kit::FileManager::exists(copy));
    // Removing the copy makes writes visible: a write through the store puts it back, so its
    // absence after the next set shows that nothing was written.
    kit::FileManager::remove(copy);
    // A separate dictionary with the same content, so the store has to compare what the values
    // hold and not which object they are.
    defaults().setObject(Value(Dictionary{{"a", Value(1)}}), "key");
    EXPECT_FALSE(kit::FileManager::exists(copy));
    // A changed value is written through again.
    defaults().setObject(Value(Dictionary{{"a", Value(2)}}), "key");
    EXPECT_TRUE(kit::FileManager::exists(copy));
    relaunch();
    EXPECT_EQ(defaults().objectForKey("key")["a"].integerValue(), 2);
}

// A value that only looks like the one held (equal as numbers, the same entries in another order)
// is another value: it is kept, and written, as it is.
TEST_F(UserDefaultsTest, AValueOnlyLikeTheOneHeldReplacesIt) {
    struct Case {
        const char* name;
        Value held;
        Value set;
    };
    // Pairs that a loose comparison could take for the same value. isEqual, for one, accepts true
    // for 1, 2 for 2.0, and the same entries in another order; had the store used it to skip
    // writes, the new value would be lost.
    const Case cases[] = {
        {"a bool for an integer", Value(1), Value(true)},
        {"an integer for a real", Value(2.0), Value(2)},
        {"a date a little later", Value(kit::Date(100.0)), Value(kit::Date(100.5))},
        {"other bytes", Value(kit::Data{1, 2}), Value(kit::Data{1, 3})},
        {"entries in another order", Value(Dictionary{{"a", Value(1)}, {"b", Value(2)}}),
         Value(Dictionary{{"b", Value(2)}, {"a", Value(1)}})},
        {"a nested change", Value(Array{Value(Dictionary{{"a", Value(1)}})}),
         Value(Array{Value(Dictionary{{"a", Value(1.5)}})})},
        {"a longer list", Value(Array{Value("x")}), Value(Array{Value("x"), Value("y")})},
    };
    const auto copy = defaults().filePath().string() + kit::ValueStore::kCopySuffix;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().setObject(c.held, "key");
        // Storing the held value has just made a copy, so it must go before the second set for its
        // return to prove anything.
        kit::FileManager::remove(copy);
        defaults().setObject(c.set, "key");
        EXPECT_TRUE(kit::FileManager::exists(copy));
        relaunch();
        const Value kept = defaults().objectForKey("key");
        EXPECT_EQ(kept.kind(), c.set.kind());
        // Comparing the encoded text makes entry order and nested kinds count; isEqual would let
        // {"a", "b"} pass for {"b", "a"}.
        EXPECT_EQ(*kit::json::write(kit::tagged::encode(kept).value_or(Value())),
                  *kit::json::write(kit::tagged::encode(c.set).value_or(Value())));
    }
}

TEST_F(UserDefaultsTest, StoredContainersAreIndependentImmutableCopies) {
    Dictionary inner{{"n", Value(1)}};
    Dictionary outer{{"inner", Value(inner)}};
    defaults().setObject(Value(outer), "outer");
    // A Dictionary is a shared reference, so this change also shows through outer, which holds
    // inner. Only a copy taken at all levels keeps n at 1 in the store; copying the outer
    // dictionary alone would let the 2 through.
    inner.set("n", Value(2));
    outer.set("added", Value(true));

    auto stored = defaults().dictionaryForKey("outer");
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->isMutable());
    EXPECT_FALSE(stored->contains("added"));
    auto storedInner = stored->get("inner").dictionary();
    ASSERT_TRUE(storedInner);
    // The nested container has to be immutable too, otherwise a reader could change what the store
    // holds without a write.
    EXPECT_FALSE(storedInner->isMutable());
    EXPECT_EQ(storedInner->get("n").integerValue(), 1);
}

TEST_F(UserDefaultsTest, ObjectsAreRefusedAndLeaveTheKeyAlone) {
    defaults().setObject(Value("before"), "key");
    // Three ways to be refused: an object itself, an object inside an array, which a check of the
    // top level alone would miss, and infinity, for which JSON has no number.
    EXPECT_FALSE(defaults().setObject(Value(kit::create<StoredThing>()), "key"));
    EXPECT_FALSE(defaults().setObject(Value(Array{Value(kit::create<StoredThing>())}), "key"));
    EXPECT_FALSE(defaults().setObject(Value(std::numeric_limits<double>::infinity()), "key"));
    EXPECT_EQ(defaults().stringForKey("key"), "before");
}

// Whoever writes, nothing over the bounds is kept: a text on its own (an address, an id from a
// server) of more than 2,048 bytes, or an entry of more than 1 MiB of any kind; the key keeps what
// it held.
TEST_F(UserDefaultsTest, ValuesOverTheBoundsAreRefusedAndLeaveTheKeyAlone) {
    const std::string longest(UserDefaults::kMaximumText, 'a');
    struct Case {
        const char* name;
        Value value;
        bool kept;
    };
    // The text bound applies to a text stored on its own; inside a container just the size of the
    // whole entry counts, so 8,192 bytes in a record are kept. A content of exactly
    // kMaximumEntryBytes is still too much, as the record around it counts as well. The list has
    // 70,000 texts of 16 bytes, 1,120,000 in sum against a bound of 1,048,576, so it is the total
    // that refuses it.
    const std::vector<Case> cases = {
        {"a text of the bound", Value(longest), true},
        {"a text a byte over", Value(longest + "b"), false},
        {"an address of 60 MB", Value(std::string(60u << 20, 'h')), false},
        {"a long text inside a record", Value(Dictionary{{"content", Value(std::string(8192, 'c'))}}), true},
        {"a record over the bound",
         Value(Dictionary{{"content", Value(std::string(UserDefaults::kMaximumEntryBytes, 'c'))}}), false},
        {"a list of many texts over the bound",
         Value(Array(std::vector<Value>(70000, Value(std::string(16, 'x'))))), false},
        {"data over the bound", Value(kit::Data(UserDefaults::kMaximumEntryBytes + 1, 0)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back before each case, since a case that was kept has replaced it.
        ASSERT_TRUE(defaults().setObject(Value("before"), "key"));
        EXPECT_EQ(defaults().setObject(c.value, "key"), c.kept);
        // withinBounds must give the same answer as setObject, so that callers can ask before they
        // store.
        EXPECT_EQ(UserDefaults::withinBounds(c.value), c.kept);
        if (!c.kept) {
            EXPECT_EQ(defaults().stringForKey("key"), "before");
        }
    }
    // Nor does the file hold any of it.
    UserDefaults::resetStandard();
    // The last case was refused, so the file holds little more than the text "before"; a refused
    // value left in it would pass this limit or come near it.
    EXPECT_LT(kit::FileManager::fileSize(defaults().filePath()).value_or(0),
              2u * UserDefaults::kMaximumEntryBytes);
}

// A value built in code may nest far deeper than the call stack reaches: the size check walks it
// without recursing, and the store refuses it (the stored form holds far fewer levels).
TEST_F(UserDefaultsTest, AValueNestedAHundredThousandDeepIsRefusedWithoutOverflowingTheStack) {
    for (const std::size_t depth : {std::size_t{50'000}, std::size_t{100'000}}) {
        SCOPED_TRACE(depth);
        Value deep("leaf");
        for (std::size_t level = 0; level < depth; ++level) {
            // Each turn wraps the previous value once more, in an array on even levels and a
            // dictionary on odd ones, so the walk has to cope with both kinds without recursing.
            deep = level % 2 == 0 ? Value(Array{deep}) : Value(Dictionary{{"k", deep}});
        }
        ASSERT_TRUE(defaults().setObject(Value("before"), "key"));
        EXPECT_FALSE(defaults().setObject(deep, "key"));
        EXPECT_EQ(defaults().stringForKey("key"), "before");
    }
    Value deepest("leaf");
    for (int level = 0; level < 100'000; ++level) {
        deepest = Value(Array{deepest});
    }
    // Asks the size check directly, with arrays alone, so the refusal cannot come from the
    // encoding step.
    EXPECT_FALSE(UserDefaults::withinBounds(deepest));
}

TEST_F(UserDefaultsTest, FileIsJsonInPreferences) {
    defaults().setObject(Value("v"), "k");
    auto path = kit::Sandbox::preferences() / UserDefaults::kFileName;
    EXPECT_EQ(defaults().filePath(), path);
    auto text = kit::FileManager::readText(path);
    ASSERT_TRUE(text);
    // Parsed as plain JSON, without decoding markers: an ordinary text is stored as itself.
    EXPECT_EQ(kit::json::parse(*text)["k"].textOr(), "v");
    EXPECT_TRUE(defaults().synchronize());
}

TEST_F(UserDefaultsTest, DamagedFileCostsOnlyWhatIsDamaged) {
    auto path = kit::Sandbox::preferences() / UserDefaults::kFileName;
    // Valid JSON with one sound entry, one whose data is not base64 and one with an unknown
    // marker. The damage is confined to single entries, so the first must survive while the other
    // two read as none.
    kit::FileManager::writeAtomically(path,
                                      R"({"good": 1, "bad": {"$data": "***"}, "unknown": {"$what": 1}})");
    relaunch();
    EXPECT_EQ(defaults().integerForKey("good"), 1);
    EXPECT_TRUE(defaults().objectForKey("bad").isNone());
    EXPECT_TRUE(defaults().objectForKey("unknown").isNone());

    // Now the text as a whole cannot be parsed. The store itself has written nothing yet in this
    // test, so it has no good copy to go back to and comes up empty.
    kit::FileManager::writeAtomically(path, "{\"truncated\": [1, 2");
    relaunch();
    EXPECT_TRUE(defaults().dictionaryRepresentation().empty());
    // An unreadable file must not block later writes.
    defaults().setBool(true, "fresh");
    relaunch();
    EXPECT_TRUE(defaults().boolForKey("fresh"));
}

TEST_F(UserDefaultsTest, ResetReadsTheCurrentSandbox) {
    defaults().setObject(Value("first"), "k");
    auto second = home() / "second";
    kit::Sandbox::setHome(second);
    // Each change of home is followed by a relaunch, which makes the next read load the file under
    // the new home; going back then finds the first file untouched.
    relaunch();
    EXPECT_TRUE(defaults().objectForKey("k").isNone());
    defaults().setObject(Value("second"), "k");
    kit::Sandbox::setHome(home());
    relaunch();
    EXPECT_EQ(defaults().stringForKey("k"), "first");
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing) {
    constexpr int kThreads = 4;
    constexpr int kKeys = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, because the loop changes it while the threads run. It is also
        // part of the key, so no two threads write the same one.
        threads.emplace_back([t] {
            for (int i = 0; i < kKeys; ++i) {
                auto key = "t" + std::to_string(t) + "k" + std::to_string(i);
                UserDefaults::standard().setInteger(i, key);
                (void)UserDefaults::standard().integerForKey(key);
            }
        });
    }
    for (auto& thread : threads) {
        // Joining first makes sure that no writer is still running when the store is reset.
        thread.join();
    }
    relaunch();
    // 4 × 25 = 100 entries. Each write saves the whole dictionary, so a thread saving an outdated
    // state would leave fewer in the file.
    EXPECT_EQ(defaults().dictionaryRepresentation().count(), static_cast<std::size_t>(kThreads * kKeys));
    EXPECT_EQ(defaults().integerForKey("t3k24"), 24);
}

// The store's file damaged in the ways a crash, a full disk or a stray write leave it.
TEST_F(UserDefaultsTest, ADamagedFileFallsBackToTheLastGoodCopy) {
    defaults().setObject(Value("abc"), "UserKey_Token");
    defaults().setInteger(7, "n");
    const auto path = defaults().filePath();
    const auto good = kit::FileManager::readText(path);
    ASSERT_TRUE(good);
    const std::string damagedPath = path.string() + UserDefaults::kDamagedSuffix;

    // Unreadable in different ways: nothing at all, zero bytes in the file's full length, text
    // that is not JSON, sound JSON that is not a dictionary, and a sound dictionary with something
    // after it.
    std::vector<std::string> damages{"", std::string(good->size(), '\0'), "garbage", "[]",
                                     "{\"n\": 7} trailing"};
    // Cuts the good text at each length from 1 to one byte short of whole; length 0 is already in
    // the list.
    for (std::size_t cut = 1; cut < good->size(); ++cut) {
        damages.push_back(good->substr(0, cut));
    }
    for (const std::string& damage : damages) {
        SCOPED_TRACE(::testing::PrintToString(damage));
        // Written past the store, so only the main file is hurt and the copy beside it stays good.
        ASSERT_TRUE(kit::FileManager::writeAtomically(path, damage));
        relaunch();
        ::testing::internal::CaptureStderr();
        // This first read loads the file, so the messages about the damage appear here and not
        // during relaunch. That is why the capture starts between the two.
        EXPECT_EQ(defaults().stringForKey("UserKey_Token"), "abc");
        EXPECT_EQ(defaults().integerForKey("n"), 7);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("could not be read"), std::string::npos) << log;
        EXPECT_NE(log.find("last good copy"), std::string::npos) << log;
        EXPECT_EQ(kit::FileManager::readText(damagedPath), damage) << "kept aside for inspection";
        // The restored file matters for later runs as well: the store may not depend on the copy
        // for longer than one load.
        EXPECT_EQ(kit::FileManager::readText(path), good) << "the good copy is back in its place";
    }
    // Both gone bad: an empty store, said so, and the next write starts over.
    ASSERT_TRUE(kit::FileManager::writeAtomically(path, "{"));
    // With the copy emptied too there is nothing left to fall back on.
    ASSERT_TRUE(kit::FileManager::writeAtomically(path.string() + UserDefaults::kCopySuffix, ""));
    relaunch();
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(defaults().dictionaryRepresentation().empty());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("starting empty"), std::string::npos);
    defaults().setBool(true, "fresh");
    relaunch();
    EXPECT_TRUE(defaults().boolForKey("fresh"));
}

TEST_F(UserDefaultsTest, TemporaryFilesOfKilledWritesAreRemoved) {
    defaults().setInteger(1, "n");
    const auto path = defaults().filePath();
    // The suffix goes after the full file name, extension included, which is where the store looks
    // for its leftovers.
    const auto beside = [&](const std::string& suffix) {
        return std::filesystem::path(path.string() + suffix);
    };
    // The first number in a temporary name is that of the process writing it. A file with this
    // process's own number counts as abandoned too when the store loads, and so do leftovers
    // beside the copy.
    const std::string self = std::to_string(::getpid());
    // No process has a number this large; process 1 is always there.
    const std::vector<std::filesystem::path> abandoned{
        beside(".tmp-999999999-3-123"), beside(".tmp-" + self + "-0-1"),
        beside(std::string(UserDefaults::kCopySuffix) + ".tmp-999999999-0-9")};
    const auto alive = beside(".tmp-1-0-1");
    for (const auto& file : abandoned) {
        ASSERT_TRUE(kit::FileManager::writeAtomically(file, std::string(4096, 'x')));
    }
    ASSERT_TRUE(kit::FileManager::writeAtomically(alive, "x"));
    relaunch();
    // The read loads the file, so by now the leftovers must be gone and the value intact.
    EXPECT_EQ(defaults().integerForKey("n"), 1);
    for (const auto& file : abandoned) {
        EXPECT_FALSE(kit::FileManager::exists(file)) << file;
    }
    EXPECT_TRUE(kit::FileManager::exists(alive)) << "another running process may still be writing it";
    EXPECT_TRUE(kit::FileManager::exists(path));
}

// A store on a file of the test's sandbox that counts the writes of its file.
class CountingStore : public kit::ValueStore {
public:
    // The base class takes a function that gives the location, so the path is captured by value
    // and outlives the constructor's argument.
    explicit CountingStore(std::filesystem::path file)
        : ValueStore([file] {
              return Location{file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                              std::nullopt};
          }) {}
    // Mutable because writeEntries is const.
    mutable int writes = 0;

protected:
    bool writeEntries(const Dictionary& entries, const std::string& text) const override
        KIT_REQUIRES(mutex_) {
        // Counts the call before passing it on, so a failed write would count too. One call covers
        // both the file and its copy. The caller holds mutex_, which also guards the increment.
        ++writes;
        return ValueStore::writeEntries(entries, text);
    }
};

class ValueStoreBatchTest : public kit::testing::Test {
protected:
    std::filesystem::path file() const { return home() / "batch" / "values.json"; }
};

TEST_F(ValueStoreBatchTest, ABatchWritesOnceWhenTheOutermostEndsAndReadsSeeItsChanges) {
    CountingStore store(file());
    store.setInteger(1, "kept");
    store.setInteger(2, "gone");
    // Outside a batch each change is a write of its own.
    ASSERT_EQ(store.writes, 2);
    {
        kit::ValueStore::Batch outer(store);
        store.setObject(Value("a"), "text");
        store.removeObjectForKey("gone");
        {
            kit::ValueStore::Batch inner(store);
            store.setInteger(3, "n");
            EXPECT_TRUE(inner.end()) << "the outer batch still holds the changes";
        }
        // Inside a batch synchronize reports success without writing: the count checked below is
        // still 2.
        EXPECT_TRUE(store.synchronize());
        store.setInteger(4, "n");
        // Read back at once, from memory.
        EXPECT_EQ(store.stringForKey("text"), "a");
        EXPECT_EQ(store.integerForKey("n"), 4);
        EXPECT_TRUE(store.objectForKey("gone").isNone());
        EXPECT_EQ(store.writes, 2);
        // The disk still holds what was there before the batch.
        CountingStore onDisk(file());
        EXPECT_EQ(onDisk.integerForKey("gone"), 2);
        EXPECT_TRUE(onDisk.objectForKey("n").isNone());
    }
    // The closing brace ended the outer batch, and its four changes went out as a single write,
    // the third in all.
    EXPECT_EQ(store.writes, 3);
    for (const char* suffix : {"", kit::ValueStore::kCopySuffix}) {
        SCOPED_TRACE(suffix);
        const auto text = kit::FileManager::readText(file().string() + suffix);
        ASSERT_TRUE(text);
        const Value stored = kit::json::parse(*text);
        // kept, text and n remain, in the file and in the copy alike.
        EXPECT_TRUE(stored.dictionary() && stored.count() == 3) << *text;
    }
    CountingStore relaunched(file());
    EXPECT_EQ(relaunched.integerForKey("kept"), 1);
    EXPECT_EQ(relaunched.integerForKey("n"), 4);
    EXPECT_EQ(relaunched.stringForKey("text"), "a");
    EXPECT_TRUE(relaunched.objectForKey("gone").isNone());

    // A batch that changes nothing writes nothing; ending one twice is harmless.
    kit::ValueStore::Batch idle(store);
    // n is already 4, so this is no change and the batch has nothing to write.
    store.setInteger(4, "n");
    EXPECT_TRUE(idle.end());
    EXPECT_TRUE(idle.end());
    EXPECT_EQ(store.writes, 3);
}

// What a process that dies during a batch, or while its end writes, leaves on the disk: the
// values committed before the batch are all read back.
TEST_F(ValueStoreBatchTest, AProcessDyingInsideOrAtTheEndOfABatchLosesNothingCommittedBefore) {
    struct Case {
        const char* name;
        // Turns the disk as it was before the batch into what the death left.
        std::function<void(const std::filesystem::path& file, const std::string& batchText)> leave;
    };
    // Each case changes the disk in its own way. The temporary file carries the number of a
    // process that does not exist, so it counts as abandoned; the cut and the missing file force
    // the load to use the copy.
    const Case cases[] = {
        {"inside the batch", [](const auto&, const auto&) {}},
        {"while writing the new file",
         [](const auto& file, const std::string& batchText) {
             ASSERT_TRUE(kit::FileManager::writeAtomically(file.string() + ".tmp-999999999-0-1",
                                                           batchText.substr(0, batchText.size() / 2)));
         }},
        {"with the file cut short by the disk",
         [](const auto& file, const auto&) {
             const auto text = kit::FileManager::readText(file);
             ASSERT_TRUE(text);
             ASSERT_TRUE(kit::FileManager::writeAtomically(file, text->substr(0, text->size() / 2)));
         }},
        {"with the file gone and the copy left",
         [](const auto& file, const auto&) { kit::FileManager::remove(file); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's batch did write when its scope ended, so the folder is cleared. The
        // store has to create it again on its first write.
        std::filesystem::remove_all(file().parent_path());
        std::string batchText;
        {
            CountingStore dying(file());
            dying.setObject(Value("abc"), "token");
            dying.setInteger(7, "n");
            kit::ValueStore::Batch batch(dying);
            dying.setInteger(8, "n");
            dying.setObject(Value(std::string(1000, 'x')), "big");
            // What the end of the batch would have written; plain JSON is enough, as the values
            // are only texts and integers.
            batchText = *kit::json::write(Value(dying.dictionaryRepresentation()));
            // The process dies here: what the disk holds is all that is left.
            c.leave(file(), batchText);
            ::testing::internal::CaptureStderr();
            // Plays the next launch while dying and its open batch still exist, so nothing from
            // the batch has reached the disk.
            CountingStore relaunched(file());
            EXPECT_EQ(relaunched.stringForKey("token"), "abc");
            EXPECT_EQ(relaunched.integerForKey("n"), 7);
            // big was set only inside the batch, so finding it would mean that a change leaked out
            // early.
            EXPECT_TRUE(relaunched.objectForKey("big").isNone());
            ::testing::internal::GetCapturedStderr();
            EXPECT_FALSE(kit::FileManager::exists(file().string() + ".tmp-999999999-0-1"));
        }
    }
}

TEST_F(ValueStoreBatchTest, ABatchBegunBeforeAResetWritesNothingIntoTheStoreReadAfterIt) {
    UserDefaults::standard().setInteger(1, "n");
    {
        kit::ValueStore::Batch batch(UserDefaults::standard());
        // Held in memory by the batch; the file still says 1.
        UserDefaults::standard().setInteger(2, "n");
        // Drops the pending 2 while the batch object lives on. Its end, at the closing brace, must
        // then neither write the 2 nor undo what was stored after the reset.
        UserDefaults::resetStandard();
        EXPECT_EQ(UserDefaults::standard().integerForKey("n"), 1);
        UserDefaults::standard().setInteger(3, "other");
    }
    // Another reset, so both checks read the disk and not the memory.
    UserDefaults::resetStandard();
    EXPECT_EQ(UserDefaults::standard().integerForKey("n"), 1);
    EXPECT_EQ(UserDefaults::standard().integerForKey("other"), 3) << "writes through again after the reset";
}

} // namespace
