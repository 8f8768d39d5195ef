// The keyring backend against a real keyring daemon. run-in-keyring.sh runs this program with the
// session bus pointing nowhere ("nobus") and inside a private session bus with an unlocked
// keyring daemon of its own ("daemon"), or one where nothing answers for the keyring ("silent"),
// saying which in PELLAK_KEYRING_TEST; each test runs in the setting it is about and skips in the
// others.

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/SecureStore.h"
#include "kit/host/SecretServiceStore.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using kit::SecureStore;
using kit::host::SecretServiceStore;
using Status = SecureStore::Backend::Status;

// Differs from the identifier the app's store uses, so items saved directly by these tests stay
// apart from those of the installed store, even for the same sandbox home.
constexpr const char* kSchema = "com.pellak.campus.tests";

// An unset variable gives an empty string, which is none of the settings, so a program started by
// hand skips its tests. The check is needed because a std::string must not be built from a null
// pointer.
std::string setting() {
    const char* value = std::getenv("PELLAK_KEYRING_TEST");
    return value ? value : "";
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave only the helper and the test would go on. "missing" comes first so that
// the skip names the tools to install.
#define REQUIRE_SETTING(wanted)                                                                              \
    do {                                                                                                     \
        if (setting() == "missing") {                                                                        \
            GTEST_SKIP() << "gnome-keyring-daemon or dbus-run-session is not installed (scripts/deps)";      \
        }                                                                                                    \
        if (setting() != (wanted)) {                                                                         \
            GTEST_SKIP() << "runs with PELLAK_KEYRING_TEST=" << (wanted) << " (through run-in-keyring.sh)";  \
        }                                                                                                    \
    } while (false)

class SecretServiceStoreTest : public kit::testing::Test {
protected:
    // The backend is shared by the whole process, so one installed by a test would otherwise still
    // be there for the next. This runs after skipped tests too.
    void TearDown() override {
        SecureStore::setBackend(nullptr);
        kit::testing::Test::TearDown();
    }

    static fs::path secureFile(const char* suffix = "") {
        fs::path path = kit::Sandbox::library() / SecureStore::kFolderName / SecureStore::kFileName;
        // += joins the suffix to the file name itself, where / would make it a folder entry below
        // the file.
        path += suffix;
        return path;
    }
};

TEST_F(SecretServiceStoreTest, StoresReadsBackAndRemovesOneItem) {
    REQUIRE_SETTING("daemon");
    SecretServiceStore keyring(kSchema);
    EXPECT_EQ(keyring.load().status, Status::NothingStored);

    ASSERT_TRUE(keyring.save("{\"UserKey_Token\":\"t1\"}"));
    auto loaded = keyring.load();
    EXPECT_EQ(loaded.status, Status::Found);
    EXPECT_EQ(loaded.text, "{\"UserKey_Token\":\"t1\"}");

    ASSERT_TRUE(keyring.save("{\"UserKey_Token\":\"t2\"}"));
    EXPECT_EQ(keyring.load().text, "{\"UserKey_Token\":\"t2\"}");
    // The schema and the sandbox's home find exactly one item.
    SecretSchema schema{};
    // The rest of the schema is zeroed: the empty second attribute ends the list, and flags of
    // zero make libsecret match the schema's name as well as the attributes.
    schema.name = kSchema;
    schema.attributes[0] = {SecretServiceStore::kHomeAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
    GError* error = nullptr;
    // SECRET_SEARCH_ALL matters here: without it libsecret returns at most one item, and a
    // duplicate left by the second save would go unseen. The home is given as an absolute,
    // normalised path because the attribute is compared as text. The closing null ends the list of
    // attributes.
    GList* items = secret_password_search_sync(
        &schema, SECRET_SEARCH_ALL, nullptr, &error, SecretServiceStore::kHomeAttribute,
        fs::absolute(kit::Sandbox::home()).lexically_normal().c_str(), nullptr);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(g_list_length(items), 1u);
    // The search hands over both the list and a reference to each item, so both are released.
    g_list_free_full(items, g_object_unref);

    EXPECT_TRUE(keyring.remove());
    EXPECT_EQ(keyring.load().status, Status::NothingStored);
    EXPECT_TRUE(keyring.remove()) << "nothing to remove is no failure";
}

TEST_F(SecretServiceStoreTest, TwoSandboxesNeverShareAnItem) {
    REQUIRE_SETTING("daemon");
    SecretServiceStore keyring(kSchema);
    ASSERT_TRUE(keyring.save("{\"pin\":\"first\"}"));
    const fs::path other = home() / "other-sandbox";
    fs::create_directories(other);
    // The same store object is used on both sides of the switch, so it has to look up the
    // sandbox's home at each call and not keep the one it was built with.
    kit::Sandbox::setHome(other);
    EXPECT_EQ(keyring.load().status, Status::NothingStored);
    ASSERT_TRUE(keyring.save("{\"pin\":\"second\"}"));
    // Removes the second sandbox's item only; the load after switching back still finds the first.
    EXPECT_TRUE(keyring.remove());
    kit::Sandbox::setHome(home());
    EXPECT_EQ(keyring.load().text, "{\"pin\":\"first\"}");
    EXPECT_TRUE(keyring.remove());
}

TEST_F(SecretServiceStoreTest, TheAppsStoreMovesItsFileIntoTheKeyring) {
    REQUIRE_SETTING("daemon");
    // No backend is installed yet, so this goes to the file, which gives the installation
    // something to move.
    SecureStore::standard().setObject(kit::Value("token-1"), "UserKey_Token");
    ASSERT_TRUE(fs::exists(secureFile()));

    kit::host::installSecretServiceStore();
    EXPECT_EQ(SecureStore::standard().stringForKey("UserKey_Token"), "token-1");
    // The file and its copy must both go, or the token would stay readable on disk after the move.
    for (const char* suffix : {"", SecureStore::kCopySuffix}) {
        EXPECT_FALSE(fs::exists(secureFile(suffix))) << suffix;
    }
    SecureStore::standard().setObject(kit::Value("123456"), "payPassword");
    EXPECT_FALSE(fs::exists(secureFile()));

    // Drops the store held in memory, so the next read has to come from the keyring and not from
    // values still cached.
    SecureStore::resetStandard();
    EXPECT_EQ(SecureStore::standard().stringForKey("payPassword"), "123456");
    // Under the app's own identifier.
    auto item = SecretServiceStore("com.pellak.campus").load();
    EXPECT_EQ(item.status, Status::Found);
    EXPECT_NE(item.text.find("token-1"), std::string::npos);
    EXPECT_EQ(SecretServiceStore(kSchema).load().status, Status::NothingStored);

    // Taking out the last key removes the keyring item itself; an item holding an empty set would
    // be reported as Found.
    SecureStore::standard().removeObjectForKey("UserKey_Token");
    SecureStore::standard().removeObjectForKey("payPassword");
    EXPECT_EQ(SecretServiceStore("com.pellak.campus").load().status, Status::NothingStored);
}

TEST_F(SecretServiceStoreTest, ALockedKeyringIsOutOfReachAndNeverPrompts) {
    REQUIRE_SETTING("daemon");
    SecretServiceStore keyring(kSchema);
    ASSERT_TRUE(keyring.save("{\"pin\":\"1\"}"));
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    ASSERT_TRUE(service);
    SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                    SECRET_COLLECTION_NONE, nullptr, &error);
    ASSERT_TRUE(collection);
    GList* objects = g_list_append(nullptr, collection);
    // Returns how many objects were locked, so at least 1 means the keyring is really shut.
    // Nothing in this test unlocks it again, so tests needing it open belong above this one: gtest
    // runs a suite in written order unless told to shuffle.
    ASSERT_GE(secret_service_lock_sync(service, objects, nullptr, nullptr, &error), 1);
    g_list_free(objects);
    g_object_unref(collection);
    g_object_unref(service);

    // A prompt would wait for a person who is not there. The limit of 30 seconds on both calls
    // turns such a wait into a failure.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(keyring.load().status, Status::Unavailable);
    EXPECT_FALSE(keyring.save("{\"pin\":\"2\"}"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));

    // The app's store stays on its file.
    kit::host::installSecretServiceStore();
    // The backend was installed just above, yet the write must still reach the file, since the
    // keyring cannot be used.
    SecureStore::standard().setObject(kit::Value("4"), "pin");
    EXPECT_TRUE(fs::exists(secureFile()));
    SecureStore::resetStandard();
    EXPECT_EQ(SecureStore::standard().stringForKey("pin"), "4");
}

// Drops every call the connection receives: a service that never answers.
GDBusMessage* swallowCalls(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
    // Only incoming calls are dropped. Replies are incoming as well and must pass, or the
    // RequestName call below would wait for its own answer in vain. A filter owns the message it
    // is given, so it releases it before returning null.
    if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
        g_object_unref(message);
        return nullptr;
    }
    return message;
}

TEST_F(SecretServiceStoreTest, AServiceThatNeverAnswersIsOutOfReachAfterTheTimeOut) {
    REQUIRE_SETTING("silent");
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    ASSERT_TRUE(address) << error->message;
    // A connection of its own, not the shared one of g_bus_get, so the filter cannot touch traffic
    // that the store under test sends in this same process.
    GDBusConnection* silent = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    ASSERT_TRUE(silent) << error->message;
    // Set before the name is requested, so no call can slip through. Without the filter GDBus
    // would reply with an error at once, and the time-out would not be tried.
    g_dbus_connection_add_filter(silent, swallowCalls, nullptr, nullptr);
    constexpr guint32 kDoNotQueue = 4;
    GVariant* reply = g_dbus_connection_call_sync(
        silent, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.secrets", kDoNotQueue), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    ASSERT_TRUE(reply) << error->message;
    guint32 owned = 0;
    g_variant_get(reply, "(u)", &owned);
    g_variant_unref(reply);
    // 1 is the bus's reply for becoming the owner. With the do-not-queue flag a name already taken
    // gives another number instead of a place in the queue, so the test cannot go on in front of a
    // real keyring.
    ASSERT_EQ(owned, 1u) << "the test owns the service's name";

    const auto started = std::chrono::steady_clock::now();
    SecretServiceStore keyring(kSchema, 0.5);
    EXPECT_EQ(keyring.load().status, Status::Unavailable);
    EXPECT_FALSE(keyring.save("{}"));
    // Two calls with a time-out of 0.5 fit easily. A single one falling back to GDBus's usual 25
    // seconds would not.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));

    g_dbus_connection_close_sync(silent, nullptr, nullptr);
    g_object_unref(silent);
}

TEST_F(SecretServiceStoreTest, NoBusMeansOutOfReach) {
    REQUIRE_SETTING("nobus");
    SecretServiceStore keyring(kSchema);
    EXPECT_EQ(keyring.load().status, Status::Unavailable);
    EXPECT_FALSE(keyring.save("{}"));
    // With a keyring in reach, removing nothing succeeds; here it fails, because the store cannot
    // tell whether an item is still there.
    EXPECT_FALSE(keyring.remove());

    kit::host::installSecretServiceStore();
    SecureStore::standard().setObject(kit::Value("1234"), "pin");
    EXPECT_TRUE(fs::exists(secureFile()));
    // Forces a fresh read, so the value below is shown to have come from the file.
    SecureStore::resetStandard();
    EXPECT_EQ(SecureStore::standard().stringForKey("pin"), "1234");
}

} // namespace
