// The stores' files: the input is laid down as the preferences file and as the secure store's
// file of a fresh sandbox, and both stores load it. Any file loads without harm, and a value
// written afterwards is there when the store is read again from disk.
#include "Check.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/UserDefaults.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void lay(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

template <class Store> void loadAndWrite() {
    Store::resetStandard();
    Store& store = Store::standard();
    store.dictionaryRepresentation();
    store.stringForKey("token");
    FUZZ_CHECK(store.setObject(kit::Value(std::string("kept")), "fuzz.kept"));
    FUZZ_CHECK(store.synchronize());
    Store::resetStandard();
    FUZZ_CHECK(Store::standard().stringForKey("fuzz.kept") == std::string("kept"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path home = [] {
        std::string pattern = (fs::temp_directory_path() / "pellak-fuzz-stores-XXXXXX").string();
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
        return fs::path(pattern);
    }();
    fs::remove_all(home);
    fs::create_directories(home);
    kit::Sandbox::setHome(home);

    auto input = fuzz::text(data, size);
    lay(kit::Sandbox::preferences() / kit::UserDefaults::kFileName, input);
    lay(kit::Sandbox::library() / kit::SecureStore::kFolderName / kit::SecureStore::kFileName, input);
    loadAndWrite<kit::UserDefaults>();
    loadAndWrite<kit::SecureStore>();
    return 0;
}
