// The seeded officer and the clubs he runs, against the stand-in servers, acting only on what is
// drawn: from the organisations module to his two-stage club, a first screening passed, a quick
// notice to the first-screened applicants, an applicant accepted after the interview, a member
// moved to another position in the information tab, and the club's introduction and cover
// picture changed; in his one-stage club, where he is an officer below the president, the new and
// refused applicants listed and one applicant's card opened from her head. A plain member opens a
// fellow member's card too. Every screen passed is saved as a PNG under the build folder.

#include "Steps.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/graphics/Image.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/testing/UI.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"
#include "widgets/MyMBProgressHUD.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace pellak::testing {
namespace {

class ClubOfficerJourney : public JourneyTest {
protected:
    void TearDown() override {
        settle();
        kit::PhotoPicker::setChooser(nullptr);
        if (window) {
            window->setRootViewController(nullptr);
        }
        window.reset();
        MyMBProgressHUD::reset();
        JourneyTest::TearDown();
    }
    bool save(const std::string& step) { return saveScreen("club-officer-" + step); }
    static bool wait(const std::function<bool()>& done) {
        return kit::testing::runUntil(
            [&] {
                kit::testing::runUntilIdle();
                return done();
            },
            20);
    }
    // Every request answered and the screen's timers run, however busy the machine.
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            pellak::testing::settle(1);
        }
        kit::testing::runUntil([] { return !MyMBProgressHUD::isShow(); }, 20);
        kit::testing::runUntilIdle();
    }
    bool shows(const std::string& text) const {
        const auto texts = kit::testing::allTexts(window);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    bool showsPart(const std::string& part) const {
        const auto texts = kit::testing::allTexts(window);
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& text) { return text.find(part) != std::string::npos; });
    }
    // The titles of the visible buttons in the row or tile of the drawn text: its nearest ancestor
    // that holds any.
    std::vector<std::string> buttonsBeside(const std::string& text) const {
        auto label = kit::testing::findLabel(window, text);
        for (std::shared_ptr<kit::View> view = label; view; view = view->superview()) {
            const auto buttons = kit::testing::findViews<kit::Button>(
                view, [](const kit::Button& button) { return kit::testing::isVisible(button); });
            if (!buttons.empty()) {
                std::vector<std::string> titles;
                for (const auto& button : buttons) {
                    titles.push_back(button->currentTitle().value_or(""));
                }
                return titles;
            }
        }
        return {};
    }
    static long toastCount(const std::string& text) {
        const auto all = kit::testing::toastHistory();
        return std::count(all.begin(), all.end(), text);
    }
    bool tapText(const std::string& text) {
        auto label = kit::testing::findLabel(window, text);
        if (!label) {
            return false;
        }
        kit::testing::tapAt(kit::testing::screenCenter(label));
        settle();
        return true;
    }
    // A tap on the drawn text that a touch reaches (not a copy of it hidden under a sheet).
    bool tapTextOnTop(const std::string& text) {
        const auto labels = kit::testing::findViews<kit::Label>(
            window, [&](const kit::Label& label) { return label.text().value_or("") == text; });
        for (const auto& label : labels) {
            const auto centre = kit::testing::screenCenter(label);
            const auto hit = kit::testing::hitViewAt(centre);
            if (hit && (hit == label || label->isDescendantOf(hit))) {
                kit::testing::tapAt(centre);
                settle();
                return true;
            }
        }
        return false;
    }
    bool tapButton(const std::shared_ptr<kit::View>& within, const std::string& title) {
        auto button = kit::testing::findButton(within, title);
        if (!button || !kit::testing::tap(button)) {
            return false;
        }
        settle();
        return true;
    }
    bool tapButton(const std::string& title) { return tapButton(window, title); }
    // The drawn button whose title starts with the text.
    bool tapButtonStarting(const std::string& start) {
        auto button = kit::testing::findView<kit::Button>(window, [&](const kit::Button& candidate) {
            return kit::testing::isVisible(candidate) &&
                   candidate.currentTitle().value_or("").rfind(start, 0) == 0;
        });
        if (!button || !kit::testing::tap(button)) {
            return false;
        }
        settle();
        return true;
    }
    // The nearest ancestor of the drawn text that holds a button of that title: the row or tile
    // the text belongs to.
    bool tapButtonBeside(const std::string& text, const std::string& title) {
        auto label = kit::testing::findLabel(window, text);
        for (std::shared_ptr<kit::View> view = label; view; view = view->superview()) {
            if (auto button = kit::testing::findButton(view, title);
                button && kit::testing::isVisible(*button)) {
                if (!kit::testing::tap(button)) {
                    return false;
                }
                settle();
                return true;
            }
        }
        return false;
    }
    // As tapButtonBeside, the list first dragged up until a touch on the button reaches it (a tall
    // row's bar stands below the screen while its title is in sight).
    bool tapButtonBesideInSight(const std::string& text, const std::string& title) {
        for (int i = 0; i < 8; ++i) {
            auto label = kit::testing::findLabel(window, text);
            std::shared_ptr<kit::Button> button;
            for (std::shared_ptr<kit::View> view = label; view && !button; view = view->superview()) {
                if (auto found = kit::testing::findButton(view, title);
                    found && kit::testing::isVisible(*found)) {
                    button = found;
                }
            }
            if (!button) {
                return false;
            }
            const auto hit = kit::testing::hitViewAt(kit::testing::screenCenter(button));
            if (hit && (hit == button || hit->isDescendantOf(button))) {
                kit::testing::tapAt(kit::testing::screenCenter(button));
                settle();
                return true;
            }
            std::shared_ptr<kit::ScrollView> list;
            for (auto view = button->superview(); view && !list; view = view->superview()) {
                list = std::dynamic_pointer_cast<kit::ScrollView>(view);
            }
            if (!list) {
                return false;
            }
            kit::testing::drag(list, -100);
            settle();
        }
        return false;
    }
    // The picture button of the tile whose drawn text this is.
    bool tapPictureAbove(const std::string& text) {
        auto label = kit::testing::findLabel(window, text);
        for (std::shared_ptr<kit::View> view = label; view; view = view->superview()) {
            auto button = kit::testing::findView<kit::Button>(
                view, [](const kit::Button& candidate) { return kit::testing::isVisible(candidate); });
            if (button) {
                kit::testing::tapAt(kit::testing::screenCenter(button));
                settle();
                return true;
            }
        }
        return false;
    }
    // Scrolls the list that holds the drawn text until a touch on the text reaches it.
    bool scrollToShow(const std::string& text) {
        for (int i = 0; i < 8; ++i) {
            auto label = kit::testing::findLabel(window, text);
            if (!label) {
                return false;
            }
            const auto centre = kit::testing::screenCenter(label);
            const auto hit = kit::testing::hitViewAt(centre);
            if (hit &&
                (hit == label || label->isDescendantOf(hit) || hit->isDescendantOf(label->superview()))) {
                return true;
            }
            std::shared_ptr<kit::ScrollView> list;
            for (auto view = label->superview(); view && !list; view = view->superview()) {
                list = std::dynamic_pointer_cast<kit::ScrollView>(view);
            }
            if (!list) {
                return false;
            }
            kit::testing::drag(list, centre.y < window->bounds().height() / 2 ? 150 : -150);
            settle();
        }
        return false;
    }
    // The head picture of the row whose drawn name this is.
    bool tapHeadBeside(const std::string& name) {
        auto label = kit::testing::findLabel(window, name);
        for (std::shared_ptr<kit::View> view = label ? label->superview() : nullptr; view;
             view = view->superview()) {
            auto head = kit::testing::findView<kit::ImageView>(view, [](const kit::ImageView& candidate) {
                return candidate.userInteractionEnabled && kit::testing::isVisible(candidate);
            });
            if (head) {
                kit::testing::tapAt(kit::testing::screenCenter(head));
                settle();
                return true;
            }
        }
        return false;
    }
    void tapBack() {
        kit::testing::tapAt(window, kit::Point(22, 42));
        settle();
    }
    std::vector<standin::RecordedRequest> sent(const std::string& route) const {
        std::vector<standin::RecordedRequest> found;
        for (const auto& request : standIn.requests()) {
            if (request.route == "yardmesh/ClubOrganization/" + route) {
                found.push_back(request);
            }
        }
        return found;
    }
    // The officer signed in and on the organisations module (the tile takes the touch), once
    // `club` is drawn there.
    void openClubsAsTheOfficer(const char* club) { openClubsAs("13800000003", "ganbu123", club); }
    void openClubsAs(const char* phone, const char* password, const char* club) {
        ASSERT_NO_FATAL_FAILURE(launchAndSignIn(phone, password));
        window = kit::Application::shared().keyWindow();
        ASSERT_TRUE(window);
        settleRequests();
        settle();
        auto module = kit::testing::findButton(window, "社团组织");
        ASSERT_TRUE(module);
        kit::testing::tapAt(kit::testing::screenCenter(module));
        settle();
        ASSERT_TRUE(wait([&] { return shows(club); }));
        settle();
    }
    std::shared_ptr<kit::Window> window;
};

TEST_F(ClubOfficerJourney, TheOfficerReviewsApplicantsMovesAMemberAndEditsTheClub) {
    // The organisations module, then his two-stage club.
    ASSERT_NO_FATAL_FAILURE(openClubsAsTheOfficer("青年志愿者协会"));
    // Every club's name is drawn whole under its picture.
    EXPECT_TRUE(save("01-main-page"));
    // His clubs show their pictures above his position in each: the president's is his club.
    ASSERT_TRUE(tapPictureAbove("社长"));
    ASSERT_TRUE(wait([&] { return shows("社团ID:10501"); }));
    settle();

    // Applicant management: the new applicants and the first-screened count.
    ASSERT_TRUE(tapButtonStarting("申请人管理"));
    ASSERT_TRUE(wait([&] { return shows("王浩然") && shows("李思琪"); }));
    settle();
    EXPECT_TRUE(save("02-first-screening"));
    // Opening asks each of its two lists once: the new applicants' first page and the
    // first-screened applicants the strip counts.
    const auto opened = sent("ClubApplyList");
    const auto asked = [&](const std::string& selected) {
        return std::count_if(opened.begin(), opened.end(), [&](const auto& request) {
            return request.field("selected") == selected && request.field("page") == "1";
        });
    };
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(asked("0"), 1);
    EXPECT_EQ(asked("1"), 1);
    ASSERT_TRUE(tapButtonBeside("王浩然", "初次筛选"));
    ASSERT_TRUE(wait([&] { return !sent("ClubApplyManage").empty(); }));
    settle();
    const auto pass = sent("ClubApplyManage").back();
    EXPECT_EQ(pass.field("userId"), "3001");
    EXPECT_EQ(pass.field("selected"), "1");
    EXPECT_FALSE(pass.fields.contains("push"));
    ASSERT_TRUE(wait([&] { return !shows("王浩然"); }));

    // The quick notice to the three first-screened applicants opens with the interview invitation,
    // its 80 characters counted; the officer puts his own words in its place.
    ASSERT_TRUE(tapButton("快捷通知"));
    auto notice = kit::testing::findView<kit::TextView>(window);
    ASSERT_TRUE(notice);
    EXPECT_TRUE(shows("80/80"));
    EXPECT_NE(notice->text().find("诚邀您参与我们的面试考试"), std::string::npos);
    EXPECT_TRUE(save("03-quick-notice-invitation"));
    kit::testing::tapAt(kit::testing::screenCenter(notice));
    settle();
    ASSERT_TRUE(kit::testing::press(kit::testing::Key::Backspace, 80));
    ASSERT_TRUE(kit::testing::typeText(notice, "周五下午三点在二教108面试，请准时参加。"));
    settle();
    EXPECT_TRUE(shows("21/80"));
    EXPECT_TRUE(save("03-quick-notice"));
    const auto toldBefore = toastCount("成功");
    ASSERT_TRUE(tapButton("发送"));
    ASSERT_TRUE(wait([&] { return sent("SendQuickNotice").size() == 1; }));
    // The server's word on it is shown.
    EXPECT_TRUE(wait([&] { return toastCount("成功") == toldBefore + 1; }));
    const auto quick = sent("SendQuickNotice").front();
    EXPECT_EQ(quick.field("push"), "4");
    EXPECT_EQ(quick.field("content"), "周五下午三点在二教108面试，请准时参加。");
    EXPECT_NE(quick.field("userId").find("3001"), std::string::npos);
    EXPECT_NE(quick.field("userId").find("3004"), std::string::npos);
    // Cleared, the notice still goes, with an empty text.
    kit::testing::tapAt(kit::testing::screenCenter(notice));
    settle();
    ASSERT_TRUE(kit::testing::press(kit::testing::Key::Backspace, 21));
    EXPECT_TRUE(shows("0/80"));
    ASSERT_TRUE(tapButton("发送"));
    ASSERT_TRUE(wait([&] { return sent("SendQuickNotice").size() == 2; }));
    EXPECT_TRUE(sent("SendQuickNotice").back().fields.contains("content"));
    EXPECT_EQ(sent("SendQuickNotice").back().field("content"), "");
    // Its 更多 opens the first-screened applicants' management over it; back from there, the panel
    // is as it was.
    ASSERT_TRUE(tapButton("更多"));
    ASSERT_TRUE(wait([&] { return shows("初次筛选管理"); }));
    EXPECT_TRUE(save("03-first-screened-management"));
    tapBack();
    ASSERT_TRUE(wait([&] { return !shows("初次筛选管理") && shows("0/80"); }));
    // A touch above the panel closes it.
    kit::testing::tapAt(window, kit::Point(187, 150));
    settle();

    // The label filter with no label picked asks for the first-screened applicants.
    ASSERT_TRUE(kit::testing::tapImage("filter_icon.png"));
    settle();
    ASSERT_TRUE(kit::testing::tapTextPart("标签筛选"));
    settle();
    ASSERT_TRUE(wait([&] { return shows("组织申请标签"); }));
    const auto listed = sent("ClubApplyList").size();
    ASSERT_TRUE(tapButton("确认"));
    ASSERT_TRUE(wait([&] { return sent("ClubApplyList").size() > listed; }));
    settle();
    std::optional<standin::RecordedRequest> labelled;
    for (std::size_t i = listed; i < sent("ClubApplyList").size(); ++i) {
        const auto request = sent("ClubApplyList")[i];
        if (request.fields.contains("label")) {
            labelled = request;
        }
    }
    ASSERT_TRUE(labelled);
    const auto filtered = *labelled;
    EXPECT_EQ(filtered.field("selected"), "1");
    EXPECT_EQ(filtered.field("initial"), "1");
    EXPECT_TRUE(filtered.fields.contains("label"));
    EXPECT_EQ(filtered.field("label"), "");
    // "显示全部" brings the new applicants back.
    ASSERT_TRUE(kit::testing::tapImage("filter_icon.png"));
    settle();
    ASSERT_TRUE(kit::testing::tapTextPart("显示全部"));
    settle();
    ASSERT_TRUE(wait([&] { return sent("ClubApplyList").back().field("selected") == "0"; }));
    settle();
    settle();

    // The interview page: accepting asks first.
    ASSERT_TRUE(tapButton("面试通过"));
    ASSERT_TRUE(wait([&] { return shows("孙悦"); }));
    settle();
    EXPECT_TRUE(save("04-interview"));
    ASSERT_TRUE(tapButtonBeside("孙悦", "面试通过"));
    const auto alert = kit::testing::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title.value_or(""), "你确定要通过孙悦的面试?");
    ASSERT_TRUE(kit::testing::tapAlertButton("确定"));
    settle();
    ASSERT_TRUE(wait([&] { return sent("ClubApplyManage").size() == 2; }));
    EXPECT_EQ(sent("ClubApplyManage").back().field("userId"), "3004");
    EXPECT_EQ(sent("ClubApplyManage").back().field("selected"), "2");
    EXPECT_EQ(sent("ClubApplyManage").back().field("push"), "1");
    ASSERT_TRUE(wait([&] { return !shows("孙悦"); }));
    tapBack();

    // The information tab: the grid's edit mode, a member's position button, the chooser.
    ASSERT_TRUE(wait([&] { return shows("社团ID:10501"); }));
    ASSERT_TRUE(tapText("信息") || tapButton("信息"));
    ASSERT_TRUE(wait([&] { return shows("冯嘉乐"); }));
    settle();
    ASSERT_TRUE(tapButtonBeside("冯嘉乐", "编辑"));
    ASSERT_TRUE(scrollToShow("冯嘉乐"));
    ASSERT_TRUE(tapButtonBeside("冯嘉乐", "干事"));
    ASSERT_TRUE(wait([&] { return shows("宣传部长") && shows("副社长"); }));
    // Escape is the chooser's 取消: it closes with nothing sent, and the position opens it again.
    EXPECT_TRUE(kit::testing::press(kit::testing::Key::Escape));
    settle();
    EXPECT_FALSE(shows("确定")) << "the chooser stays open";
    EXPECT_TRUE(sent("ClubPositionEdit").empty());
    ASSERT_TRUE(tapButtonBeside("冯嘉乐", "干事"));
    ASSERT_TRUE(wait([&] { return shows("宣传部长") && shows("副社长"); }));
    // Confirmed before a pick, the change goes without a position and the server's word is shown.
    ASSERT_TRUE(tapButton("确定"));
    ASSERT_TRUE(wait([&] { return sent("ClubPositionEdit").size() == 1; }));
    EXPECT_FALSE(sent("ClubPositionEdit").front().fields.contains("positionId"));
    ASSERT_TRUE(wait([&] { return kit::testing::lastToast().has_value(); }));
    EXPECT_TRUE(shows("确定")) << "the chooser closed";
    ASSERT_TRUE(tapTextOnTop("宣传部长"));
    ASSERT_TRUE(tapButton("确定"));
    ASSERT_TRUE(wait([&] { return sent("ClubPositionEdit").size() == 2; }));
    const auto moved = sent("ClubPositionEdit").back();
    EXPECT_EQ(moved.field("userId"), "2004");
    EXPECT_EQ(moved.field("push"), "5");
    settle();
    ASSERT_TRUE(wait([&] { return shows("冯嘉乐"); }));
    // His tile names his new position.
    const auto holds = [&](const std::string& title) {
        const auto titles = buttonsBeside("冯嘉乐");
        return std::find(titles.begin(), titles.end(), title) != titles.end();
    };
    EXPECT_TRUE(wait([&] { return holds("宣传部长"); })) << ::testing::PrintToString(buttonsBeside("冯嘉乐"));
    EXPECT_FALSE(holds("干事")) << ::testing::PrintToString(buttonsBeside("冯嘉乐"));
    ASSERT_TRUE(tapButtonBeside("冯嘉乐", "保存"));

    // The introduction, edited and saved; the page shows it.
    ASSERT_TRUE(scrollToShow("简介"));
    ASSERT_TRUE(tapButtonBeside("简介", "编辑"));
    auto introduction = kit::testing::findView<kit::TextView>(window);
    ASSERT_TRUE(introduction);
    // The type's list closes on Escape, as on a touch beside it, leaving the type as it was.
    const auto before = kit::testing::allTexts(window);
    ASSERT_TRUE(tapButtonStarting(" 志愿公益"));
    std::vector<std::string> typeNames;
    for (const auto& text : kit::testing::allTexts(window)) {
        if (std::find(before.begin(), before.end(), text) == before.end()) {
            typeNames.push_back(text);
        }
    }
    ASSERT_FALSE(typeNames.empty()) << "no list of types";
    EXPECT_TRUE(kit::testing::press(kit::testing::Key::Escape));
    settle();
    for (const auto& text : typeNames) {
        EXPECT_FALSE(shows(text)) << "the list of types stays open: " << text;
    }
    EXPECT_TRUE(kit::testing::findButton(window, " 志愿公益"));
    kit::testing::tapAt(kit::testing::screenCenter(introduction));
    settle();
    ASSERT_TRUE(kit::testing::typeText(introduction, "每周六上午集合出发。"));
    settle();
    // Every line of the introduction shows in its box.
    EXPECT_LE(introduction->contentSize().height, introduction->bounds().height());
    EXPECT_TRUE(save("08-edit-information"));
    ASSERT_TRUE(tapButton("保存"));
    ASSERT_TRUE(wait([&] { return sent("ClubEditInfo").size() == 1; }));
    const std::string saved = sent("ClubEditInfo").front().field("introduce");
    EXPECT_NE(saved.find("每周六上午集合出发。"), std::string::npos);
    ASSERT_TRUE(wait([&] { return shows("社团ID:10501"); }));
    settle();
    // Back on the club's page, its information gives the new introduction.
    EXPECT_TRUE(wait([&] { return showsPart("每周六上午集合出发。"); })) << kit::testing::describeScreen();
    EXPECT_TRUE(save("08-information-saved"));

    // The club's cover picture, from the album through the picture picker: the server's answer
    // is what the officer is told, and the change goes out once with the uploaded address.
    kit::PhotoLibrary::saveImage(kit::Image::imageWithColor(kit::Color::blueColor(), {120, 80}), "相册",
                                 nullptr);
    kit::PhotoPicker::setChooser([](const kit::PhotoPickRequest&, kit::PhotoPicker::Answer answer) {
        answer(kit::PhotoLibrary::assets("相册"));
    });
    ASSERT_TRUE(tapButton("更换封面"));
    ASSERT_TRUE(kit::testing::tapAlertButton("从相册中选择"));
    settle();
    ASSERT_TRUE(wait([&] { return kit::testing::findButton(window, "从文件选择") != nullptr; }));
    EXPECT_TRUE(save("09-picture-picker"));
    ASSERT_TRUE(tapButton("从文件选择"));
    ASSERT_TRUE(wait([&] { return sent("ClubEdit").size() == 1; }));
    const auto cover = sent("ClubEdit").front();
    EXPECT_EQ(cover.field("clubId"), "501");
    EXPECT_FALSE(cover.field("image").empty());
    EXPECT_FALSE(cover.fields.contains("headPic"));
    ASSERT_TRUE(wait([&] { return kit::testing::lastToast() == std::optional<std::string>("上传成功"); }));
    ASSERT_TRUE(wait([&] { return shows("社团ID:10501"); }));
    settle();
    EXPECT_TRUE(save("10-new-cover"));
}

// The officer refuses an applicant of his club; on its page he deletes a photo post, an activity
// and a member, each from its tab. Each step asks first, then sends one request: the server's row
// changes or goes, and the screen shows it.
TEST_F(ClubOfficerJourney, TheOfficerRefusesAnApplicantAndDeletesAPhotoPostAnActivityAndAMember) {
    ASSERT_NO_FATAL_FAILURE(openClubsAsTheOfficer("青年志愿者协会"));
    ASSERT_TRUE(tapPictureAbove("社长"));
    ASSERT_TRUE(wait([&] { return shows("社团ID:10501"); }));
    settle();
    const auto applicantStatus = [&] {
        for (const auto& text : standIn.rowsOf("clubApplicants")) {
            const auto row = nlohmann::json::parse(text);
            if (row.value("id", 0) == 2) {
                return row.value("status", nlohmann::json()).dump();
            }
        }
        return std::string();
    };

    ASSERT_TRUE(tapButtonStarting("申请人管理"));
    ASSERT_TRUE(wait([&] { return shows("李思琪"); }));
    settle();
    ASSERT_EQ(applicantStatus(), "0");
    ASSERT_TRUE(tapButtonBesideInSight("李思琪", "拒绝"));
    auto asked = kit::testing::visibleAlert();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->title.value_or(""), "你确定要取消李思琪的资格?");
    ASSERT_TRUE(kit::testing::tapAlertButton("确定"));
    settle();
    ASSERT_TRUE(wait([&] { return !sent("ClubApplyManage").empty(); }));
    settle();
    ASSERT_EQ(sent("ClubApplyManage").size(), 1u);
    EXPECT_EQ(sent("ClubApplyManage").front().field("userId"), "3002");
    EXPECT_TRUE(applicantStatus() == "3" || applicantStatus() == "\"3\"") << applicantStatus();
    EXPECT_TRUE(wait([&] { return shows("已拒绝"); })) << kit::testing::describeScreen();
    EXPECT_TRUE(save("13-refused"));
    tapBack();
    ASSERT_TRUE(wait([&] { return shows("社团ID:10501"); }));
    settle();
    struct Deletion {
        const char* tab;
        const char* item;
        const char* control;
        const char* asked;
        const char* route;
        const char* kind;
        const char* field;
        int value;
    };
    const Deletion deletions[] = {
        {"风采展示", "冬季敬老院探访，给老人们带去了歌声和温暖。", "删除", "你确定要删除?",
         "yardmesh/ClubElegant/ElegantDel", "clubElegant", "id", 701},
        {"活动", "校园环保日", "删除", "你确定要删除?", "yardmesh/ClubOrganization/ClubActDel",
         "clubActivities", "id", 802},
        {"信息", "蒋博文", "×", "确定要删除\"蒋博文\"同学吗？", "yardmesh/ClubOrganization/ClubJoinerDel",
         "clubMembers", "userId", 2006},
    };
    const auto requestsTo = [&](const std::string& route) {
        const auto requests = standIn.requests();
        return std::count_if(requests.begin(), requests.end(),
                             [&](const auto& request) { return request.route == route; });
    };
    const auto kept = [&](const Deletion& deletion) {
        for (const auto& text : standIn.rowsOf(deletion.kind)) {
            const auto row = nlohmann::json::parse(text);
            const auto value = row.value(deletion.field, nlohmann::json());
            if (value == deletion.value || value == std::to_string(deletion.value)) {
                return true;
            }
        }
        return false;
    };
    for (const auto& deletion : deletions) {
        SCOPED_TRACE(deletion.tab);
        ASSERT_TRUE(kept(deletion));
        ASSERT_TRUE(tapText(deletion.tab) || tapButton(deletion.tab));
        ASSERT_TRUE(wait([&] { return shows(deletion.item); })) << kit::testing::describeScreen();
        settle();
        if (std::string(deletion.control) == "×") {
            // The members' grid takes deletions in its edit mode.
            ASSERT_TRUE(tapButtonBeside(deletion.item, "编辑"));
        }
        ASSERT_TRUE(scrollToShow(deletion.item));
        ASSERT_TRUE(tapButtonBesideInSight(deletion.item, deletion.control))
            << kit::testing::describeScreen();
        const auto alert = kit::testing::visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title.value_or(""), deletion.asked);
        EXPECT_TRUE(save(std::string("13-delete-asked-") + deletion.tab));
        ASSERT_TRUE(kit::testing::tapAlertButton("确定"));
        settle();
        ASSERT_TRUE(wait([&] { return requestsTo(deletion.route) >= 1; }));
        settle();
        EXPECT_EQ(requestsTo(deletion.route), 1);
        EXPECT_FALSE(kept(deletion));
        EXPECT_TRUE(wait([&] { return !shows(deletion.item); })) << kit::testing::describeScreen();
        EXPECT_TRUE(save(std::string("14-deleted-") + deletion.tab));
    }
}

TEST_F(ClubOfficerJourney, TheOfficerListsHisOneStageClubsApplicantsAndOpensOnesCard) {
    ASSERT_NO_FATAL_FAILURE(openClubsAsTheOfficer("吉他社"));
    // The club where he heads publicity: an officer, below the president, of a one-stage club.
    ASSERT_TRUE(tapPictureAbove("宣传部长"));
    ASSERT_TRUE(wait([&] { return shows("社团ID:10502"); }));
    settle();

    // One list: the new applicants and the one refused from it; the member already in is not.
    ASSERT_TRUE(tapButtonStarting("申请人管理"));
    ASSERT_TRUE(wait([&] { return shows("马骁") && shows("林婉清") && shows("高远"); }));
    settle();
    EXPECT_TRUE(shows("宋佳怡"));
    EXPECT_FALSE(shows("唐一帆"));
    EXPECT_TRUE(shows("音乐学2501班"));
    EXPECT_TRUE(save("11-one-stage-applicants"));
    const auto asked = sent("ClubApplyList");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().field("clubId"), "502");

    // Her head opens her card: her name, class and department; back, the list is as it was.
    ASSERT_TRUE(tapHeadBeside("林婉清"));
    ASSERT_TRUE(wait([&] { return shows("发消息") && shows("林婉清"); }));
    settle();
    EXPECT_TRUE(shows("音乐学2501班"));
    EXPECT_TRUE(shows("艺术学院"));
    EXPECT_FALSE(shows("马骁"));
    EXPECT_EQ(sent("ClubJoinerInfo").back().field("userId"), "3012");
    EXPECT_TRUE(save("12-applicant-card"));
    tapBack();
    ASSERT_TRUE(wait([&] { return !shows("发消息") && shows("马骁") && shows("林婉清"); }));
}

// A plain member opens a fellow member's card from the club's information tab: the name, picture,
// class and college the servers hold. With the servers refusing, the card opens without a name or
// a picture, and says nothing.
TEST_F(ClubOfficerJourney, APlainMemberOpensAMembersCardAndARefusedCardShowsNoNameOrPicture) {
    ASSERT_NO_FATAL_FAILURE(openClubsAs(kStudentPhone, kStudentPassword, "青年志愿者协会"));
    // Her club shows its picture above her position in it, a plain member's.
    ASSERT_TRUE(tapPictureAbove("干事"));
    ASSERT_TRUE(wait([&] { return shows("社团ID:10501"); }));
    settle();
    ASSERT_TRUE(tapText("信息") || tapButton("信息"));
    ASSERT_TRUE(wait([&] { return shows("周子涵"); }));
    settle();
    EXPECT_TRUE(save("21-member-info"));

    ASSERT_TRUE(tapHeadBeside("周子涵"));
    ASSERT_TRUE(wait([&] { return shows("发消息") && shows("周子涵"); }));
    settle();
    EXPECT_TRUE(shows("软件工程2401班"));
    EXPECT_TRUE(shows("计算机科学与技术学院"));
    EXPECT_FALSE(kit::testing::isPictureDrawn("user_head_defalut"));
    ASSERT_FALSE(sent("ClubJoinerInfo").empty());
    EXPECT_EQ(sent("ClubJoinerInfo").back().field("userId"), "2001");
    EXPECT_TRUE(save("22-member-card"));
    tapBack();
    ASSERT_TRUE(wait([&] { return !shows("发消息") && shows("周子涵"); }));

    const auto toasts = kit::testing::toastHistory().size();
    standIn.setRefusingAll(true);
    ASSERT_TRUE(tapHeadBeside("周子涵"));
    ASSERT_TRUE(wait([&] { return shows("发消息"); }));
    settle();
    EXPECT_EQ(sent("ClubJoinerInfo").size(), 2u);
    EXPECT_FALSE(shows("周子涵"));
    EXPECT_FALSE(shows("软件工程2401班"));
    EXPECT_TRUE(kit::testing::isPictureDrawn("user_head_defalut"));
    EXPECT_EQ(kit::testing::toastHistory().size(), toasts);
    EXPECT_TRUE(save("23-member-card-refused"));
    standIn.setRefusingAll(false);
}

} // namespace
} // namespace pellak::testing
