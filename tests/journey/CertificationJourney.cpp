// The student's identity photo, from 个人资料 › 身份认证: the certification page the row opens asks
// the app for a photo from the album; she picks her file in the app's picker through the desktop's
// chooser, is told the upload succeeded, and the stand-in keeps the picture for her, as her
// school's. The page stays, with its way back to the profile.

#include "Pages.h"
#include "Steps.h"
#include "standin/StandInClient.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace pellak::testing {
namespace {

using kit::testing::describeScreen;
using kit::testing::isDrawn;
using kit::testing::topTitle;

class CertificationJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "certification";
    }

    // A photo of her student card among her files: green, wider than high.
    std::filesystem::path cardPhoto() {
        const auto file = home() / "Pictures" / "card.png";
        std::filesystem::create_directories(file.parent_path());
        const auto png = kit::Image::imageWithColor(kit::Color::greenColor(), {320, 200})->pngData();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return file;
    }

    // The photos the stand-in keeps for the pages' forms.
    std::vector<nlohmann::json> noticePhotos() const {
        std::vector<nlohmann::json> out;
        for (const auto& row : standIn.rowsOf("photos")) {
            auto photo = nlohmann::json::parse(row, nullptr, false);
            if (photo.is_object() && photo.value("module", "") == "notice") {
                out.push_back(std::move(photo));
            }
        }
        return out;
    }
};

TEST_F(CertificationJourney, TheStudentSendsHerIdentityPhotoFromTheAlbum) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn(kStudentPhone, kStudentPassword));
    ASSERT_TRUE(kit::testing::tapTab("我的"));
    settle();
    ASSERT_TRUE(kit::testing::tapNear("小雨", 0, -40));
    settle();
    ASSERT_EQ(topTitle(), "个人资料") << describeScreen();
    ASSERT_TRUE(tapOn("身份认证"));
    ASSERT_TRUE(waitFor([] { return page::shows("从相册选证件照片"); })) << describeScreen() << page::html();
    EXPECT_NE(page::address().find("personage/certification.html"), std::string::npos) << page::address();
    pass("certification-page");

    // The album's picker, with the desktop's files after the albums.
    choosePicturesFrom(cardPhoto());
    ASSERT_TRUE(page::tap("从相册选证件照片")) << page::html();
    settle();
    ASSERT_TRUE(waitDrawn("从文件选择")) << describeScreen();
    pass("albums");
    ASSERT_TRUE(tapOn("从文件选择"));
    // The file is read off the main loop, then sent.
    for (int round = 0; round < 100 && !toasted("上传成功") && !toasted("上传失败,请重新上传！"); ++round) {
        kit::testing::runUntil([&] { return toasted("上传成功"); }, 0.1);
        settle(0.1);
    }
    settle();
    EXPECT_TRUE(toasted("上传成功")) << describeScreen();
    EXPECT_FALSE(toasted("上传失败,请重新上传！"));
    pass("photo-sent");

    // The upload named her and her school; the picker closed on the page, which keeps its way back.
    std::size_t uploads = 0;
    for (const auto& request : standIn.requests()) {
        if (request.route == "rest/notice/upload") {
            ++uploads;
            EXPECT_EQ(request.field("userId"), "1");
            EXPECT_EQ(request.field("schoolId"), "10");
        }
    }
    EXPECT_EQ(uploads, 1u);
    EXPECT_FALSE(isDrawn("从文件选择")) << describeScreen();
    EXPECT_TRUE(page::shows("从相册选证件照片")) << page::html();
    EXPECT_TRUE(backArrowDrawn()) << describeScreen();

    // The stand-in keeps her photo, the picture of her file, for her.
    const auto photos = noticePhotos();
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0].value("userId", ""), "1");
    const std::string path = photos[0].value("imgPath", "");
    ASSERT_EQ(path.rfind("{image}", 0), 0u) << path;
    standin::testing::Client client(standIn);
    const auto served = client.get(standin::Family::Image, "/" + path.substr(std::string("{image}").size()));
    ASSERT_EQ(served.status, 200) << path;
    const auto picture = kit::Image::decode(kit::Data(served.body.begin(), served.body.end()));
    ASSERT_TRUE(picture) << path;
    EXPECT_EQ(picture->pixelWidth(), 320);
    EXPECT_EQ(picture->pixelHeight(), 200);
    const auto centre = picture->colorAt(160, 100);
    EXPECT_LT(centre.red(), 0.1);
    EXPECT_GT(centre.green(), 0.9);
    EXPECT_LT(centre.blue(), 0.1);

    ASSERT_TRUE(goBack());
    EXPECT_EQ(topTitle(), "个人资料") << describeScreen();
}

} // namespace
} // namespace pellak::testing
