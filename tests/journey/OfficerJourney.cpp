// A new account registered through the screens (phone, the SMS code the stand-in "sent", a
// password, then nickname, sex and a head picture chosen from the person's files), landing signed
// in; logged out and in again with it; then the seeded organisation officer (13800000003,
// ganbu123) on the same device: every tab and home tile, the user centre, and logging out.

#include "Steps.h"

#include "kit/foundation/UserDefaults.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fstream>

namespace pellak::testing {
namespace {

using kit::testing::describeScreen;
using kit::testing::isDrawn;
using kit::testing::tapField;
using kit::testing::topTitle;
using kit::testing::type;

class OfficerJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "officer";
    }

    // A picture among the person's files, for the file chooser to offer.
    std::filesystem::path pictureFile() {
        const auto file = home() / "Pictures" / "me.png";
        std::filesystem::create_directories(file.parent_path());
        const auto png = kit::Image::imageWithColor(kit::Color::orangeColor(), {300, 300})->pngData();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return file;
    }
};

TEST_F(OfficerJourney, RegisterThenTheOfficer) {
    const std::string phone = "13987654321";
    const std::string password = "新的pass!23";
    launch();
    skipGuide();

    // Registration, first step: the school of this single-school app shown, the code from the
    // SMS.
    ASSERT_TRUE(tapOn("注册"));
    ASSERT_TRUE(waitDrawn("注册账号")) << describeScreen();
    EXPECT_FALSE(isDrawn("学校")) << "no school shown: " << describeScreen();
    ASSERT_TRUE(tapField("请输入手机号"));
    ASSERT_TRUE(type(phone));
    ASSERT_TRUE(tapOn("获取验证码"));
    EXPECT_TRUE(isDrawn("59")) << "the code button counts down: " << describeScreen();
    const auto code = standIn.smsCode(phone);
    ASSERT_TRUE(code);
    ASSERT_TRUE(tapField("请输入验证码"));
    ASSERT_TRUE(type(*code));
    ASSERT_TRUE(tapField("请输入6-16位密码"));
    ASSERT_TRUE(type(password));
    ASSERT_TRUE(tapField("请再次输入密码"));
    ASSERT_TRUE(type(password));
    pass("register-phone");
    ASSERT_TRUE(tapOn("下一步"));
    ASSERT_TRUE(waitDrawn("完成注册")) << describeScreen();

    // The profile: a head picture from the person's files, the nickname, the sex.
    choosePicturesFrom(pictureFile());
    ASSERT_TRUE(tapOn("上传头像"));
    ASSERT_TRUE(tapOn("从相册中选择"));
    // The file is read off the main loop; the chosen picture then replaces the prompt.
    EXPECT_TRUE(kit::testing::runUntil([] { return !kit::testing::isDrawn("上传头像"); }, kHangSeconds))
        << describeScreen();
    // A nickname longer than the server takes stops as it is typed, and says why.
    ASSERT_TRUE(tapField("请输入昵称"));
    ASSERT_TRUE(type("很长的昵称很长的昵称很长的昵称很长的昵称")); // as long as it may be
    EXPECT_NONFATAL_FAILURE(kit::testing::type("很"), "a character was refused");
    settle();
    EXPECT_TRUE(toasted("昵称过长"));
    EXPECT_TRUE(isDrawn("很长的昵称很长的昵称很长的昵称很长的昵称")) << describeScreen();
    pass("register-long-nickname");
    kit::testing::press(kit::testing::Key::Backspace, 20);
    ASSERT_TRUE(type("新同学"));
    ASSERT_TRUE(tapOn("男"));
    pass("register-profile");
    ASSERT_TRUE(tapOn("完成注册"));
    ASSERT_TRUE(waitDrawn("确定")) << describeScreen();
    pass("register-confirm");
    ASSERT_TRUE(tapOn("确定"));
    ASSERT_TRUE(waitDrawn("首页")) << describeScreen();
    putOffUpdate();
    pass("registered");

    // The stand-in made the account with the uploaded picture.
    bool registered = false;
    for (const auto& request : standIn.requests()) {
        if (request.route == "user/identification/regist") {
            registered = true;
            EXPECT_EQ(request.field("account"), phone);
            EXPECT_EQ(request.field("nickname"), "新同学");
            EXPECT_EQ(request.field("header").find("(null)"), std::string::npos) << request.field("header");
            EXPECT_FALSE(request.field("header").empty());
        }
    }
    EXPECT_TRUE(registered);
    ASSERT_TRUE(kit::testing::tapTab("我的"));
    settle();
    EXPECT_TRUE(isDrawn("新同学")) << describeScreen();
    pass("new-user-centre");
    kit::testing::advance(60); // the code countdown ends
    settle();

    // Logged out and in again with the new account.
    logOut();
    EXPECT_TRUE(isDrawn(phone)) << "the phone survives logout: " << describeScreen();
    logIn(phone, password);
    ASSERT_TRUE(kit::testing::tapTab("我的"));
    settle();
    EXPECT_TRUE(isDrawn("新同学")) << describeScreen();
    pass("new-user-again");
    logOut();

    // The officer on the same device.
    ASSERT_TRUE(tapField(phone));
    ASSERT_TRUE(kit::testing::press(kit::testing::Key::Backspace, static_cast<int>(phone.size())));
    ASSERT_TRUE(type("13800000003"));
    logIn("13800000003", "ganbu123");
    walkTabs();
    walkTiles(homeTiles());
    ASSERT_TRUE(kit::testing::tapTab("我的"));
    settle();
    for (const char* shown : {"思远", "陈思远", "已认证", "23.00"}) {
        EXPECT_TRUE(isDrawn(shown)) << shown << ": " << describeScreen();
    }
    pass("user-centre");
    openAndComeBack("钱包", "wallet-page");
    openAndComeBack("订单", "orders-page");
    openAndComeBack("黑名单", "blacklist");
    logOut();
}

} // namespace
} // namespace pellak::testing
