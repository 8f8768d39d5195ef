/*
 * Checks file operations on real files below the fixture's sandbox home. Failure shows as false or
 * an empty optional, so tests look at the return value and then at what is left on disk. The trees
 * are built with the write helper, which uses writeAtomically itself, so a failure there can
 * surface in tests about something else.
 */
#include "kit/foundation/FileManager.h"

#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using kit::FileManager;

class FileManagerTest : public kit::testing::Test {
protected:
    // Creates the parent folders first, since writeAtomically fails when they are missing. A
    // failed write is recorded but the path is still returned, so the test goes on.
    fs::path write(const fs::path& relative, std::string_view text) {
        auto path = home() / relative;
        fs::create_directories(path.parent_path());
        EXPECT_TRUE(FileManager::writeAtomically(path, text));
        return path;
    }
};

TEST_F(FileManagerTest, ExistenceAndKinds) {
    auto file = write("a/file.txt", "x");
    EXPECT_TRUE(FileManager::exists(file));
    EXPECT_FALSE(FileManager::isDirectory(file));
    EXPECT_TRUE(FileManager::isDirectory(home() / "a"));
    EXPECT_FALSE(FileManager::exists(home() / "missing"));
    fs::create_symlink(home() / "nowhere", home() / "dangling");
    // The link itself is there but its target is not, so existence is judged by what the link
    // leads to.
    EXPECT_FALSE(FileManager::exists(home() / "dangling"));
}

TEST_F(FileManagerTest, CreateDirectory) {
    auto deep = home() / "x" / "y" / "z";
    // Neither x nor y exists yet, so making only the last folder fails; the next call makes the
    // whole chain.
    EXPECT_FALSE(FileManager::createDirectory(deep, /*intermediates=*/false));
    EXPECT_TRUE(FileManager::createDirectory(deep));
    EXPECT_TRUE(FileManager::createDirectory(deep)); // already there
    auto file = write("plain", "x");
    // A plain file is neither an existing folder nor a possible parent for one.
    EXPECT_FALSE(FileManager::createDirectory(file));
    EXPECT_FALSE(FileManager::createDirectory(file / "below"));
    EXPECT_FALSE(FileManager::createDirectory(""));
}

TEST_F(FileManagerTest, RemoveFilesAndFolders) {
    auto file = write("d/e/f.txt", "x");
    EXPECT_TRUE(FileManager::remove(file));
    EXPECT_FALSE(FileManager::exists(file));
    // Removing something already gone counts as failure.
    EXPECT_FALSE(FileManager::remove(file));
    write("d/e/g.txt", "y");
    // The folder still holds e/g.txt, so removal takes the whole tree.
    EXPECT_TRUE(FileManager::remove(home() / "d"));
    EXPECT_FALSE(FileManager::exists(home() / "d"));
}

TEST_F(FileManagerTest, CopyNeverOverwrites) {
    auto source = write("src/one.txt", "one");
    write("src/sub/two.txt", "two");
    EXPECT_TRUE(FileManager::copy(source, home() / "copy.txt"));
    EXPECT_EQ(FileManager::readText(home() / "copy.txt"), "one");

    EXPECT_TRUE(FileManager::copy(home() / "src", home() / "dst"));
    EXPECT_EQ(FileManager::readText(home() / "dst/sub/two.txt"), "two");
    EXPECT_EQ(FileManager::readText(source), "one");

    auto other = write("other.txt", "other");
    EXPECT_FALSE(FileManager::copy(source, other));
    EXPECT_EQ(FileManager::readText(other), "other");
    EXPECT_FALSE(FileManager::copy(home() / "missing", home() / "new"));
    // A failed copy must not leave an empty target behind.
    EXPECT_FALSE(FileManager::exists(home() / "new"));
}

TEST_F(FileManagerTest, MoveNeverOverwrites) {
    auto source = write("m/one.txt", "one");
    EXPECT_TRUE(FileManager::move(source, home() / "moved.txt"));
    EXPECT_FALSE(FileManager::exists(source));
    EXPECT_EQ(FileManager::readText(home() / "moved.txt"), "one");

    auto other = write("other.txt", "other");
    EXPECT_FALSE(FileManager::move(home() / "moved.txt", other));
    EXPECT_EQ(FileManager::readText(other), "other");
    // After a refused move the source is still in place, so neither file is lost.
    EXPECT_TRUE(FileManager::exists(home() / "moved.txt"));

    // Its only file has been moved out by now, so this moves an empty folder.
    EXPECT_TRUE(FileManager::move(home() / "m", home() / "m2"));
    EXPECT_TRUE(FileManager::isDirectory(home() / "m2"));
}

TEST_F(FileManagerTest, ContentsAreSortedNames) {
    write("list/b.txt", "");
    write("list/a.txt", "");
    write("list/c/inner.txt", "");
    auto names = FileManager::contentsOfDirectory(home() / "list");
    ASSERT_TRUE(names.has_value());
    // b.txt was written first, so the order comes from sorting. Entries are bare names, and c is
    // listed without the file inside it.
    EXPECT_EQ(*names, (std::vector<std::string>{"a.txt", "b.txt", "c"}));
    EXPECT_FALSE(FileManager::contentsOfDirectory(home() / "list/a.txt").has_value());
    EXPECT_FALSE(FileManager::contentsOfDirectory(home() / "missing").has_value());
}

TEST_F(FileManagerTest, Sizes) {
    auto a = write("s/a", "12345");
    write("s/deeper/b", "123");
    EXPECT_EQ(FileManager::fileSize(a), 5u);
    // A folder gives no size, not the sum of the files below it.
    EXPECT_FALSE(FileManager::fileSize(home() / "s").has_value());
    EXPECT_FALSE(FileManager::fileSize(home() / "missing").has_value());
}

TEST_F(FileManagerTest, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
    auto path = home() / "atomic.json";
    ASSERT_TRUE(FileManager::writeAtomically(path, std::string(10000, 'a')));
    // Three bytes replace ten thousand, so any part of the old content left behind would show in
    // the next check.
    ASSERT_TRUE(FileManager::writeAtomically(path, kit::Data{1, 2, 3}));
    EXPECT_EQ(FileManager::readData(path), (kit::Data{1, 2, 3}));
    // The home folder starts empty, so a leftover temporary file would appear as a second name.
    EXPECT_EQ(*FileManager::contentsOfDirectory(home()), std::vector<std::string>{"atomic.json"});

    // Missing parent folders are not created by the write.
    EXPECT_FALSE(FileManager::writeAtomically(home() / "no/such/folder/x", "x"));
    EXPECT_FALSE(FileManager::writeAtomically(home(), "x")); // a folder is in the way
    EXPECT_TRUE(FileManager::isDirectory(home()));
}

TEST_F(FileManagerTest, AtomicWriteSetsExactPermissions) {
    // With the umask cleared, no permission bits are stripped by the system, so the narrow result
    // must come from the call. Otherwise a usual mask could hide a file created with wider access.
    auto old = ::umask(0);
    auto path = home() / "private";
    ASSERT_TRUE(FileManager::writeAtomically(path, "secret", fs::perms::owner_read | fs::perms::owner_write));
    ::umask(old);
    // The whole permission set is compared, so an extra bit for group or others fails as surely as
    // a missing one for the owner.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(FileManagerTest, ReadingWhatIsNotAFile) {
    EXPECT_FALSE(FileManager::readData(home() / "missing").has_value());
    EXPECT_FALSE(FileManager::readText(home()).has_value());
    auto empty = write("empty", "");
    // An empty file reads as empty text, which is distinct from the missing value a folder or an
    // absent file gives.
    EXPECT_EQ(FileManager::readText(empty), "");
}

} // namespace
