#include "Entity/PrivilegeVO.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/Fixture.h"
#include "util/Common.h"
#include "web/FileTool.h"
#include "web/WebServices.h"

#include <minizip/zip.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace pellak;
namespace fs = std::filesystem;

namespace {

// Counts the update checks and answers the configuration and notices a test gives.
class PackageServices : public WebServices {
public:
    int updateChecks = 0;
    bool locationAllowed = true;
    std::vector<EduEntry> entries;
    std::vector<std::string> notices;
    void updateHtml() override { ++updateChecks; }
    bool updateLocation() override { return locationAllowed; }
    std::vector<EduEntry> eduEntries() override { return entries; }
    std::vector<std::string> unseenSchoolNoticeIds(const std::string&) override { return notices; }
};

// A zip archive of the entries (name, content); a name ending in "/" is a folder.
kit::Data zipOf(const std::vector<std::pair<std::string, std::string>>& entries, const fs::path& scratch) {
    const fs::path file = scratch / "made.zip";
    zipFile zip = zipOpen64(file.string().c_str(), APPEND_STATUS_CREATE);
    for (const auto& [name, content] : entries) {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0);
        zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    auto bytes = kit::FileManager::readData(file).value_or(kit::Data());
    fs::remove(file);
    return bytes;
}

class FileToolTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        services = std::make_shared<PackageServices>();
        WebServices::setShared(services);
        fs::create_directories(Common::dirDoc());
        scratch = home() / "scratch";
        fs::create_directories(scratch);
    }
    void TearDown() override {
        WebServices::setShared(nullptr);
        kit::testing::Test::TearDown();
    }
    std::string package() const { return FileTool::getDocumentPathWith("html5"); }
    void install(const std::vector<std::pair<std::string, std::string>>& entries) {
        ASSERT_TRUE(FileTool::unzip(zipOf(entries, scratch), "html5"));
    }

    std::shared_ptr<PackageServices> services;
    fs::path scratch;
};

TEST_F(FileToolTest, InstallsAndFindsPagesByCode) {
    install({{"pages/", ""},
             {"pages/userIndex.html", "u"},
             {"pages/deep/er/notice.html", "n"},
             {"pages/noticeDetail.html", "d"},
             {"a/index.html", "first"},
             {"b/index.html", "second"},
             {"BindEdu.html", "b"}});
    EXPECT_FALSE(fs::exists(FileTool::getDocumentPathWith("html5.zip")));
    struct Case {
        long code;
        std::string file; // relative to the package; empty: no page
    };
    const Case cases[] = {
        {2, "pages/userIndex.html"},
        {4, "a/index.html"},
        {13, "pages/noticeDetail.html"},
        {14, "BindEdu.html"},
        {1, ""},
        {3, ""},
        {9, ""},
        {15, ""},
        {-1, ""},
        {5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(FileTool::findHtmlFilePath(c.code),
                  c.file.empty() ? std::string("file://(null)") : "file://" + package() + "/" + c.file);
    }
    EXPECT_EQ(services->updateChecks, 0);
}

TEST_F(FileToolTest, NoticePageCarriesTheNoticeQuery) {
    install({{"notice.html", "n"}});
    auto privilege = std::make_shared<PrivilegeVO>();
    privilege->notice = 2;
    PrivilegeVO::store(privilege);
    kit::UserDefaults::standard().setInteger(2, "noSeeSchoolMessage");
    services->notices = {"12", "15"};
    const std::string page = "file://" + package() + "/notice.html";
    EXPECT_EQ(FileTool::findHtmlFilePath(7), page + "?type=2&noSeeNoticeIds=12,15");
    kit::UserDefaults::standard().setInteger(0, "noSeeSchoolMessage");
    EXPECT_EQ(FileTool::findHtmlFilePath(7), page + "?type=2&noSeeNoticeIds=(null)");
}

TEST_F(FileToolTest, RecordsPagesFollowTheSchoolConfiguration) {
    install({{"score.html", ""},
             {"scoreImg.html", ""},
             {"course.html", ""},
             {"courseImg.html", ""},
             {"map.html", ""}});
    kit::UserDefaults::standard().setObject(kit::Value("2"), "userType");
    services->entries = {{"2", true, "1"}, {"3", true, "0"}};
    EXPECT_EQ(FileTool::findHtmlFilePath(10), "file://" + package() + "/scoreImg.html");
    EXPECT_EQ(FileTool::findHtmlFilePath(11), "file://" + package() + "/courseImg.html");
    services->entries = {{"2", true, "1"}, {"2", true, "0"}};
    EXPECT_EQ(FileTool::findHtmlFilePath(10), "file://" + package() + "/score.html");
    services->entries = {{"2", false, "1"}};
    EXPECT_EQ(FileTool::findHtmlFilePath(10), "file://(null)");
    services->locationAllowed = false;
    EXPECT_EQ(FileTool::findHtmlFilePath(12), "file://" + package() + "/map.html");
}

TEST_F(FileToolTest, MissingPackageStartsTheUpdateCheck) {
    EXPECT_EQ(FileTool::findHtmlFilePath(2), "file://(null)");
    EXPECT_EQ(services->updateChecks, 1);
    EXPECT_EQ(FileTool::findHtmlFilePath(9), "file://(null)");
    EXPECT_EQ(services->updateChecks, 2);
}

TEST_F(FileToolTest, BadArchivesLeaveTheInstalledPackage) {
    install({{"userIndex.html", "old"}});
    const kit::Data good =
        zipOf({{"userIndex.html", std::string(100000, 'x')}, {"index.html", "i"}}, scratch);
    kit::Data cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    kit::Data flipped = good;
    flipped[60] ^= 0xFF; // inside the first entry's compressed bytes
    const std::vector<std::pair<std::string, kit::Data>> bad = {
        {"empty", kit::Data()},
        {"not a zip", kit::Data{'h', 'e', 'l', 'l', 'o'}},
        {"cut short", cut},
        {"damaged", flipped},
        {"leaves the folder", zipOf({{"ok.html", "x"}, {"../escape.html", "x"}}, scratch)},
        {"absolute", zipOf({{"/tmp/escape.html", "x"}}, scratch)},
        {"backslash", zipOf({{"..\\escape.html", "x"}}, scratch)},
        {"drive letter", zipOf({{"C:escape.html", "x"}}, scratch)},
        {"name longer than any path", zipOf({{std::string(5000, 'n'), "x"}}, scratch)},
    };
    for (const auto& [what, bytes] : bad) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(FileTool::unzip(bytes, "html5"));
        EXPECT_EQ(kit::FileManager::readText(package() + "/userIndex.html"), "old");
        EXPECT_FALSE(fs::exists(package() + "/ok.html"));
        EXPECT_FALSE(fs::exists(FileTool::getDocumentPathWith("escape.html")));
        EXPECT_FALSE(fs::exists(FileTool::getDocumentPathWith("html5.zip")));
        EXPECT_FALSE(fs::exists(FileTool::getDocumentPathWith("html5.unpacking")));
    }
    EXPECT_TRUE(FileTool::unzip(good, "html5"));
    EXPECT_EQ(kit::FileManager::fileSize(package() + "/userIndex.html"), 100000u);
}

TEST_F(FileToolTest, UnzipWithNameUsesTheArchiveInPlace) {
    const kit::Data bytes = zipOf({{"about.html", "a"}}, scratch);
    ASSERT_TRUE(kit::FileManager::writeAtomically(FileTool::getDocumentPathWith("html5.zip"), bytes));
    EXPECT_TRUE(FileTool::unzipWithName("html5"));
    EXPECT_FALSE(fs::exists(FileTool::getDocumentPathWith("html5.zip")));
    EXPECT_EQ(FileTool::findHtmlFilePath(5), "file://" + package() + "/about.html");
    EXPECT_FALSE(FileTool::unzipWithName("html5")); // no archive any more
    EXPECT_TRUE(fs::exists(package() + "/about.html"));
}

} // namespace
