// The seeded data as a person meets it. The officer taps a participant's head in his activity's
// hub and sees that student's page.

#include "Pages.h"
#include "Steps.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace pellak::testing {
namespace {

using kit::testing::describeScreen;
using kit::testing::isDrawn;
using kit::testing::tapField;
using kit::testing::type;

constexpr const char* kOfficerPhone = "13800000003";
constexpr const char* kOfficerPassword = "ganbu123";

class SeedJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "seed";
    }

    // A picture among the person's files, of one colour.
    std::filesystem::path pictureFile(const std::string& name, const kit::Color& colour) {
        const auto file = home() / "Pictures" / name;
        std::filesystem::create_directories(file.parent_path());
        const auto png = kit::Image::imageWithColor(colour, {240, 180})->pngData();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return file;
    }

    // A picture for the form from the albums: the add button's sheet, the desktop's chooser
    // answering with the file.
    void addPicture(const std::filesystem::path& file) {
        choosePicturesFrom(file);
        ASSERT_TRUE(tapOn("+"));
        ASSERT_TRUE(tapOn("从相册中选择"));
    }

    // Back until the home tiles show.
    void backHome() {
        for (int i = 0; i < 6 && !isDrawn("成绩查询") && backArrowDrawn(); ++i) {
            goBack();
        }
        ASSERT_TRUE(waitDrawn("成绩查询")) << describeScreen();
    }
};

TEST_F(SeedJourney, AParticipantsHeadInTheHubOpensTheirPage) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn(kOfficerPhone, kOfficerPassword));
    ASSERT_TRUE(tapOn("校园活动"));
    ASSERT_TRUE(waitDrawn("活动管理")) << describeScreen();
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("冬日志愿服务日")) << describeScreen();
    // The row's 活动管理 is the nearest one below its title.
    const auto title = frameOf("冬日志愿服务日");
    ASSERT_TRUE(title);
    std::optional<kit::Rect> manage;
    for (const auto& drawn : kit::testing::drawnTexts()) {
        if (drawn.text == "活动管理" && drawn.frame.y() > title->y() &&
            (!manage || drawn.frame.y() < manage->y())) {
            manage = drawn.frame;
        }
    }
    ASSERT_TRUE(manage) << describeScreen();
    ASSERT_TRUE(kit::testing::tapNear("冬日志愿服务日", manage->midX() - title->midX(),
                                      manage->midY() - title->midY()));
    settle();
    ASSERT_TRUE(waitDrawn("报名审核")) << describeScreen();
    ASSERT_TRUE(tapOn("报名审核"));
    ASSERT_TRUE(waitDrawn("刘一帆")) << describeScreen();
    pass("sign-ups");

    // The head picture stands left of the name, level with the row's first two lines.
    const auto name = frameOf("刘一帆");
    ASSERT_TRUE(name);
    ASSERT_TRUE(kit::testing::tapNear("刘一帆", name->x() - 36 - name->midX(), 12));
    settle();
    ASSERT_TRUE(waitDrawn("一帆同学")) << describeScreen();
    EXPECT_TRUE(isDrawn("青澜大学")) << describeScreen();
    EXPECT_TRUE(isDrawn("文学院")) << describeScreen();
    EXPECT_FALSE(toasted("用户不存在"));
    pass("participant-page");
    const auto asked = requestsTo("rest/user/queryOther");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().field("otherUserId"), "1001");
}

} // namespace
} // namespace pellak::testing
