// The seeded data as a person meets it, with the values the README gives. The officer taps a
// participant's head in his activity's hub and sees that student's page. The student finds each of
// her exam records with exactly the README's values, on the forms as they open. She publishes a
// good whose second picture did not upload: the form waits for it, and once it is sent again the
// good goes out with both. On her certification page she reads the user agreement it links to,
// sends her card's photo and is told it went for review.

#include "Pages.h"
#include "Steps.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

namespace pellak::testing {
namespace {

using kit::testing::describeScreen;
using kit::testing::isDrawn;
using kit::testing::tapField;
using kit::testing::type;

constexpr const char* kOfficerPhone = "13800000003";
constexpr const char* kOfficerPassword = "ganbu123";

// The README's line of the table "What the forms ask for besides" whose form starts so.
std::string readmeLine(const std::string& form) {
    const auto readme = std::filesystem::path(PELLAK_TEST_DATA_DIR).parent_path().parent_path() / "README.md";
    std::ifstream file(readme);
    std::string line;
    while (std::getline(file, line)) {
        if (line.starts_with("| " + form)) {
            return line;
        }
    }
    ADD_FAILURE() << "the README has no line for " << form;
    return {};
}

// The value the README's line gives after the words ("ticket number 330...": "330...").
std::string readmeValue(const std::string& line, const std::string& words) {
    std::smatch found;
    if (!std::regex_search(line, found, std::regex(words + " ([^ ,;()|]+)"))) {
        ADD_FAILURE() << "no " << words << " in: " << line;
        return {};
    }
    return found[1].str();
}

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

TEST_F(SeedJourney, EachExamRecordIsFoundWithTheReadmesValues) {
    const std::string cet = readmeLine("CET result"), ncre = readmeLine("NCRE result");
    // The captcha row's value is its last cell.
    std::smatch code;
    const std::string captchaLine = readmeLine("any captcha picture");
    ASSERT_TRUE(std::regex_search(captchaLine, code, std::regex("\\| ([^ |]+) \\|$"))) << captchaLine;
    const std::string captcha = code[1].str();
    struct Record {
        const char* menu;
        std::string line;
        const char* mode;
        const char* words;
        const char* placeholder;
        const char* field;
        const char* route;
        const char* score;
    };
    const Record records[] = {
        {"四六级查询", cet, "准考证号", "ticket number", "请输入准考证号", "examCardNum",
         "rest/score/queryCet", "562"},
        {"四六级查询", cet, "身份证号", "ID card number", "请输入18位身份证号码", "idCardNum",
         "rest/score/queryCet", "562"},
        {"计算机等级", ncre, "准考证号", "ticket number", "请输入准考证号", "examCardNum",
         "rest/score/queryNcre", "87"},
        {"计算机等级", ncre, "身份证号", "ID card number", "请输入18位身份证号码", "idCardNum",
         "rest/score/queryNcre", "87"},
    };
    start();
    for (const Record& record : records) {
        SCOPED_TRACE(std::string(record.menu) + " " + record.words);
        const bool computer = record.route == std::string("rest/score/queryNcre");
        const std::string number = readmeValue(record.line, record.words);
        ASSERT_TRUE(tapOn("成绩查询"));
        ASSERT_TRUE(tapOn(record.menu));
        // A result found before shows first: its 重新查询 opens the form.
        if (isDrawn("重新查询")) {
            ASSERT_TRUE(tapOn("重新查询"));
        }
        // The name is the student's own, as the README gives it.
        ASSERT_TRUE(waitDrawn(readmeValue(record.line, "name"))) << describeScreen();
        ASSERT_TRUE(tapOn(record.mode));
        ASSERT_TRUE(tapField(record.placeholder));
        ASSERT_TRUE(type(number));
        if (computer || record.field == std::string("idCardNum")) {
            ASSERT_TRUE(tapField("请输入验证码"));
            ASSERT_TRUE(type(captcha));
        }
        if (computer) {
            // The level the README names; the date and the province stay as the form opens.
            std::smatch level;
            ASSERT_TRUE(std::regex_search(record.line, level, std::regex("level (\\S+) › ([^ ,;()|]+)")))
                << record.line;
            ASSERT_TRUE(tapOn("报考级别"));
            ASSERT_TRUE(waitDrawn(level[1].str())) << describeScreen();
            ASSERT_TRUE(tapOn(level[1].str()));
            ASSERT_TRUE(waitDrawn(level[2].str())) << describeScreen();
            ASSERT_TRUE(tapOn(level[2].str()));
            ASSERT_TRUE(waitDrawn("省份")) << describeScreen();
        }
        settle(); // the query button wakes on the form's tick
        pass(std::string(computer ? "ncre-" : "cet-") + record.field + "-form");
        const auto before = requestsTo(record.route).size();
        ASSERT_TRUE(tapOn("查询"));
        ASSERT_TRUE(waitDrawn(record.score)) << describeScreen();
        pass(std::string(computer ? "ncre-" : "cet-") + record.field + "-card");
        const auto sent = requestsTo(record.route);
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back().field(record.field), number);
        ASSERT_NO_FATAL_FAILURE(backHome());
    }
}

TEST_F(SeedJourney, AGoodWaitsForAPictureWhoseUploadFailedAndGoesOutWithBoth) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn(kStudentPhone, kStudentPassword));
    ASSERT_TRUE(tapOn("二手市场"));
    ASSERT_TRUE(waitDrawn("校园集市")) << describeScreen();
    ASSERT_TRUE(waitFor([] { return kit::testing::isPictureDrawn("right_image"); })) << describeScreen();
    ASSERT_TRUE(kit::testing::tapImage("right_image"));
    settle();
    // The menu's entries are drawn after their icons.
    ASSERT_TRUE(kit::testing::tapTextPart("发布商品"));
    settle();
    ASSERT_TRUE(waitDrawn("宝贝标题，最多20个字")) << describeScreen();

    ASSERT_TRUE(kit::testing::tapText("请选择分类"));
    settle();
    ASSERT_TRUE(tapOn("数码产品"));
    ASSERT_TRUE(tapField("宝贝标题，最多20个字"));
    ASSERT_TRUE(type("旧款蓝牙音箱"));
    ASSERT_TRUE(tapField("整数，可不填"));
    ASSERT_TRUE(type("45"));
    ASSERT_TRUE(kit::testing::tapEmptyInput());
    ASSERT_TRUE(type("音质不错，电池能用六小时。"));
    settle();

    // The first picture goes up; the second's upload fails.
    const auto photosBefore = standIn.rowsOf("photos").size();
    ASSERT_NO_FATAL_FAILURE(addPicture(pictureFile("front.png", kit::Color::redColor())));
    // The file is read off the main loop, then sent.
    ASSERT_TRUE(kit::testing::runUntil([&] { return standIn.rowsOf("photos").size() == photosBefore + 1; },
                                       kHangSeconds))
        << describeScreen();
    settle();
    standIn.setFailingAll(true);
    ASSERT_NO_FATAL_FAILURE(addPicture(pictureFile("back.png", kit::Color::blueColor())));
    ASSERT_TRUE(kit::testing::runUntil([] { return toasted("上传失败"); }, kHangSeconds)) << describeScreen();
    standIn.setFailingAll(false);
    settle();
    pass("second-picture-failed");

    // 发布 waits for the picture the form shows.
    ASSERT_TRUE(tapOn("发布"));
    EXPECT_TRUE(toasted("图片上传中，请等待！")) << describeScreen();
    EXPECT_TRUE(requestsTo("rest/schoolMarket/save").empty());
    EXPECT_EQ(kit::testing::topTitle(), "发布商品") << describeScreen();
    pass("publish-waits");

    // The failed tile, left of the add button, is sent again.
    ASSERT_TRUE(kit::testing::tapNear("+", -63, 0));
    settle();
    ASSERT_TRUE(waitDrawn("重新上传")) << describeScreen();
    ASSERT_TRUE(tapOn("重新上传"));
    ASSERT_TRUE(kit::testing::runUntil([&] { return standIn.rowsOf("photos").size() == photosBefore + 2; },
                                       kHangSeconds))
        << describeScreen();
    settle();
    ASSERT_TRUE(tapOn("发布"));
    ASSERT_TRUE(waitFor([&] { return requestsTo("rest/schoolMarket/save").size() == 1; }))
        << describeScreen();
    const std::string imageIds = requestsTo("rest/schoolMarket/save").front().field("imageIds");
    EXPECT_EQ(std::count(imageIds.begin(), imageIds.end(), ','), 1) << imageIds;
    ASSERT_TRUE(waitDrawn("宝贝详情")) << describeScreen();
    EXPECT_TRUE(isDrawn("旧款蓝牙音箱")) << describeScreen();
    pass("published");
    EXPECT_EQ(standIn.rowsOf("photos").size(), photosBefore + 2) << "each picture is stored once";
    // The stand-in keeps the good with both pictures.
    bool kept = false;
    for (const auto& row : standIn.rowsOf("market")) {
        const auto good = nlohmann::json::parse(row, nullptr, false);
        if (good.value("name", "") == "旧款蓝牙音箱") {
            kept = true;
            EXPECT_EQ(good.value("imgDTOList", nlohmann::json::array()).size(), 2u) << row;
        }
    }
    EXPECT_TRUE(kept);
}

TEST_F(SeedJourney, TheCertificationPageLinksItsAgreementAndSaysThePhotoWentForReview) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn(kStudentPhone, kStudentPassword));
    ASSERT_TRUE(kit::testing::tapTab("我的"));
    settle();
    ASSERT_TRUE(kit::testing::tapNear("小雨", 0, -40));
    settle();
    ASSERT_TRUE(tapOn("身份认证"));
    ASSERT_TRUE(waitFor([] { return page::shows("从相册选证件照片"); })) << describeScreen() << page::html();
    pass("certification");

    // The agreement opens in a page of its own, found at its address.
    ASSERT_TRUE(page::tap("《用户协议》")) << page::html();
    settle();
    ASSERT_TRUE(waitFor([] { return page::shows("请遵守校园网络文明公约"); }))
        << page::address() << page::html();
    EXPECT_NE(page::address().find("personage/protocol.html?userid=1&schoolid=10&version="),
              std::string::npos)
        << page::address();
    pass("agreement");
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(waitFor([] { return page::shows("从相册选证件照片"); })) << describeScreen() << page::html();

    // Her card's photo, then 提交审核: the page says it went for review.
    choosePicturesFrom(pictureFile("card.png", kit::Color::greenColor()));
    ASSERT_TRUE(page::tap("从相册选证件照片")) << page::html();
    settle();
    ASSERT_TRUE(waitDrawn("从文件选择")) << describeScreen();
    ASSERT_TRUE(tapOn("从文件选择"));
    // The file is read off the main loop, then sent.
    ASSERT_TRUE(kit::testing::runUntil([] { return toasted("上传成功"); }, kHangSeconds)) << describeScreen();
    settle();
    ASSERT_TRUE(page::tap("提交审核")) << describeScreen() << page::html();
    settle();
    ASSERT_TRUE(waitFor([] { return page::shows("资料已提交，审核中"); })) << page::address() << page::html();
    pass("sent-for-review");
    // The photo she sent is with the server for her.
    bool kept = false;
    for (const auto& row : standIn.rowsOf("photos")) {
        const auto photo = nlohmann::json::parse(row, nullptr, false);
        kept = kept || (photo.value("module", "") == "notice" && photo.value("userId", "") == "1");
    }
    EXPECT_TRUE(kept);
}

} // namespace
} // namespace pellak::testing
