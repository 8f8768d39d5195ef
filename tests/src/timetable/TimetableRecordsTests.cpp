// The NCRE query against the stand-in (choices, level chooser, query, card, stored lists), the
// number length rules of the two exam forms, the picture timetable viewer (zoom kept across
// pinches and screens, refresh behind the captcha), the spare slot editor and rating view, and
// the weekly schedule filling the older schedule store.

#include "support/SignIn.h"
#include "support/StandIn.h"

#include "Entity/ConfigureVO.h"
#include "Entity/ScoreVO.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/Timer.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/OperationQueue.h"
#include "kit/render/LookCheck.h"
#include "kit/services/ImageLoader.h"
#include "kit/testing/Drawn.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/Window.h"
#include "net/NetworkObject.h"
#include "net/Object+HTTP.h"
#include "net/Object+PortAPI.h"
#include "net/PortAPI+Schedule.h"
#include "store/CourceDataService.h"
#include "store/ObjectStore.h"
#include "store/ScheduleService.h"
#include "timetable/CodeCon.h"
#include "timetable/ComputerViewController.h"
#include "timetable/CourseSystemImageViewcontroller.h"
#include "timetable/EduCourseLeadingTool.h"
#include "timetable/EnglishViewController.h"
#include "timetable/ScoreQuery.h"
#include "timetable/ShiDuanView.h"
#include "util/Common.h"
#include "web/WebServices.h"
#include "widgets/MyMBProgressHUD.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

constexpr const char* kCaptcha = "7k3m"; // the code the stand-in's captcha picture shows

// Gives each test a visible window with an empty root screen, and offers helpers that push
// screens, operate the NCRE form and look through recorded requests. The helpers rely on the
// window and navigation controller made in SetUp.
class TimetableRecordsTest : public kit::testing::StandInTest {
protected:
    // The base fixture is set up first, then state left by earlier tests is cleared, and the
    // window is built last so that its screens start from clean shared objects.
    void SetUp() override {
        StandInTest::SetUp();
        NetworkObject::reset();
        ObjectStore::reset();
        kit::ToastCenter::resetDefaultCenter();
        kit::Keyboard::reset();
        MyMBProgressHUD::reset();
        // The zoom factor belongs to the class and outlives each viewer, so a pinch in one test
        // would otherwise change where the next one starts.
        CourseSystemImageViewcontroller::resetLastScale();
        window = kit::create<kit::Window>(kit::Screen::main().bounds());
        window->makeKeyAndVisible();
        navigation = kit::create<kit::NavigationController>(kit::create<kit::ViewController>());
        window->setRootViewController(navigation);
        kit::testing::runUntilIdle();
    }
    // The order matters: requests are drained while the screens still exist, then the window lets
    // go of them, then the shared objects are reset, and the base fixture goes last.
    void TearDown() override {
        // An exchange cut off half-way would keep its screen alive past the test.
        std::vector<std::shared_ptr<kit::ViewController>> screens = navigation->viewControllers();
        // Popped screens are no longer on the stack, so tests hand them over in left to have their
        // requests awaited as well.
        screens.insert(screens.end(), left.begin(), left.end());
        for (const auto& screen : screens) {
            auto queue = HTTP::httpOperationQueue(*screen);
            // A screen without a queue counts as finished.
            EXPECT_TRUE(kit::testing::runUntil([&] { return !queue || queue->operationCount() == 0; }, 20));
        }
        kit::testing::runUntilIdle();
        window->setRootViewController(nullptr);
        window->setHidden(true);
        window.reset();
        MyMBProgressHUD::hidden();
        MyMBProgressHUD::reset();
        kit::ToastCenter::resetDefaultCenter();
        kit::Keyboard::reset();
        kit::Application::reset();
        ObjectStore::reset();
        NetworkObject::reset();
        StandInTest::TearDown();
    }
    // A failed sign-in ends this helper alone; the calling test is marked as failed but runs on.
    void login() { ASSERT_NO_FATAL_FAILURE(testing::signIn(*sender, testing::kStudent)); }
    // Keeps the run loop going until the condition holds or the limit of 20 is reached. It returns
    // false on a timeout, so the result belongs inside an EXPECT or ASSERT.
    static bool waitFor(const std::function<bool()>& condition) {
        return kit::testing::runUntil(condition, 20);
    }
    // Copies the matching requests in the order they were recorded. The route must be equal, not
    // just begin alike, so asking for rest/score/queryNcre doesn't count the date, province or
    // captcha requests.
    std::vector<standin::RecordedRequest> sent(const std::string& route) const {
        std::vector<standin::RecordedRequest> out;
        for (const auto& request : standIn.requests()) {
            if (request.route == route) {
                out.push_back(request);
            }
        }
        return out;
    }
    // Shown or waiting its turn behind the toast on screen.
    static bool toasted(const std::string& text) {
        const auto& center = kit::ToastCenter::defaultCenter();
        const auto shown = center.history();
        const auto waiting = center.pendingTexts();
        return std::find(shown.begin(), shown.end(), text) != shown.end() ||
               std::find(waiting.begin(), waiting.end(), text) != waiting.end();
    }
    // Pushes without animation, lets pending work run and then lays out the windows, so cells and
    // frames exist when the test reads them.
    void push(const std::shared_ptr<kit::ViewController>& screen) {
        navigation->pushViewController(screen, false);
        kit::testing::runUntilIdle();
        kit::Application::shared().layoutWindows();
    }
    // Opens the NCRE form and waits for its choice lists and captcha.
    std::shared_ptr<ComputerViewController> openNcreForm() {
        auto form = kit::create<ComputerViewController>();
        push(form);
        // The cell is built by the table, so it is awaited before the next wait reads its captcha
        // picture through it.
        EXPECT_TRUE(waitFor([&] { return !MyMBProgressHUD::isShow() && form->cell; }));
        EXPECT_TRUE(waitFor([&] { return form->cell->codeNumberImage->image() != nullptr; }));
        return form;
    }
    // Until every request of the form has been answered and each captcha picture has come.
    static void settled(const std::shared_ptr<ComputerViewController>& form) {
        // The captcha picture is fetched by the image loader, apart from the form's own queue, so
        // both must be idle. A test that counts captcha requests too early could mistake a late
        // one for the effect of its own action.
        auto queue = HTTP::httpOperationQueue(*form);
        EXPECT_TRUE(waitFor([&] {
            return (!queue || queue->operationCount() == 0) &&
                   kit::ImageLoader::shared().downloadCount() == 0;
        }));
        kit::testing::runUntilIdle();
    }
    // Taps a choice row and spins its picker to the item.
    void pick(const std::shared_ptr<ComputerViewController>& form, std::size_t row, const std::string& item) {
        form->didSelectRowAtIndexPath(*form->cTableView, kit::IndexPath{0, row});
        auto field = form->choiceCell(row)->cellText;
        ASSERT_TRUE(field->panelShown());
        const auto at = std::find(field->itemList.begin(), field->itemList.end(), item);
        ASSERT_NE(at, field->itemList.end());
        // The picker row is the item's position in the field's list, so the item has to be looked
        // up first.
        field->picker()->pickRow(static_cast<int>(at - field->itemList.begin()), 0);
        // The button is searched for from the window rather than in the form's view, and tapping
        // it puts the panel away.
        ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(window, "完成")));
        EXPECT_FALSE(field->panelShown());
    }
    // Opens the level chooser from the form, opens a subject and taps a level.
    void chooseLevel(const std::shared_ptr<ComputerViewController>& form, int subject,
                     const std::string& level) {
        // Row 2 of the form is the level, and selecting it pushes the chooser.
        form->didSelectRowAtIndexPath(*form->cTableView, kit::IndexPath{0, 2});
        kit::testing::runUntilIdle();
        auto chooser =
            std::dynamic_pointer_cast<ComputerLevelViewController>(navigation->topViewController());
        ASSERT_TRUE(chooser);
        // The levels may arrive after the chooser is on screen, and a section can't be opened
        // before they do.
        ASSERT_TRUE(waitFor([&] { return !chooser->level.empty(); }));
        // Closed subjects have no rows, so the subject is opened and the layout run before the
        // label can be found.
        chooser->changeSection(subject);
        kit::Application::shared().layoutWindows();
        auto label = kit::testing::findLabel(chooser->view(), level);
        ASSERT_TRUE(label);
        // The name is drawn on the row, which takes the tap.
        std::shared_ptr<kit::View> row = label;
        while (row && !std::dynamic_pointer_cast<kit::TableViewCell>(row)) {
            row = row->superview();
        }
        ASSERT_TRUE(kit::testing::tap(row));
        // Tapping a level returns to the form, which then shows the choice.
        ASSERT_TRUE(waitFor([&] { return navigation->topViewController() == form; }));
    }

    // The object in whose name the tests sign in and send requests that belong to no screen.
    std::shared_ptr<kit::Object> sender = kit::create<kit::Object>();
    std::shared_ptr<kit::Window> window;
    std::shared_ptr<kit::NavigationController> navigation;
    // Screens taken off the stack whose requests may still be answered.
    std::vector<std::shared_ptr<kit::ViewController>> left;
};

// Both forms take 18 characters. Besides that, the English form takes 15 and the computer form 16,
// so the table includes 17 and 0 to show that lengths in between and an empty number are refused.
TEST(ExamNumberLength, EachFormTakesItsOwnLengths) {
    struct Case {
        std::size_t length;
        bool cet;
        bool ncre;
    } const cases[] = {
        {18, true, true}, {16, false, true}, {15, true, false}, {17, false, false}, {0, false, false}};
    for (const auto& c : cases) {
        const std::string number(c.length, '1');
        EXPECT_EQ(EnglishViewController::isIDNumber(number), c.cet) << c.length;
        EXPECT_EQ(ComputerViewController::isIDNumber(number), c.ncre) << c.length;
    }
    // Characters are counted, not the bytes that encode them: an ID card number ending in a
    // full-width X is 18 characters, six Chinese characters are 6.
    struct Typed {
        std::string number;
        bool cet;
        bool ncre;
    } const typed[] = {
        {"33010220050101123Ｘ", true, true},
        {"六个汉字六个", false, false}, // 18 bytes
        {"330102200501011Ｘ", false, true},
    };
    // The third number is 15 digits and a full-width X: 16 characters but 18 bytes. A byte count
    // would wrongly let the English form take it.
    for (const auto& t : typed) {
        EXPECT_EQ(EnglishViewController::isIDNumber(t.number), t.cet) << t.number;
        EXPECT_EQ(ComputerViewController::isIDNumber(t.number), t.ncre) << t.number;
    }
}

// Follows a whole query: defaults, level choice, a refused attempt, a province change, the
// request, the result card and a new form opened from it. What was typed must survive the chooser
// being pushed and popped.
TEST_F(TimetableRecordsTest, AnNcreQueryByIdCardSendsTheChosenIdsAndShowsTheCard) {
    login();
    auto form = openNcreForm();
    // The dates may answer after the captcha picture.
    EXPECT_TRUE(waitFor([&] { return !form->choiceCell(0)->cellText->text().empty(); }));
    EXPECT_EQ(sent("rest/score/queryNcreDate").size(), 1u);
    // The last exam date of the list (the latest session) and the default province, which the
    // list holds, are shown; the level is empty.
    EXPECT_EQ(form->choiceCell(0)->cellText->text(), "2026年9月");
    EXPECT_EQ(form->choiceCell(1)->cellText->text(), "四川");
    // This map leads from a province's name to the id sent in the query.
    EXPECT_EQ(form->dicProvience.count("四川"), 1u);
    EXPECT_EQ(form->choiceCell(2)->cellText->text(), "");

    form->cell->nameText->setText(std::string("林小雨"));
    form->cell->numberText->setText(std::string("330102200501011234"));
    form->cell->validText->setText(std::string(kCaptcha));
    chooseLevel(form, 0, "Python语言程序设计");
    EXPECT_EQ(form->choiceCell(2)->cellText->text(), "Python语言程序设计");
    // A level chosen again replaces the first.
    chooseLevel(form, 1, "网络技术");
    EXPECT_EQ(form->choiceCell(2)->cellText->text(), "网络技术");
    chooseLevel(form, 0, "Python语言程序设计");

    // A province list kept from before it named "四川" has no id for the default: nothing is sent.
    const auto listed = form->dicProvience;
    form->dicProvience.erase("四川");
    kit::testing::advance(1);
    EXPECT_TRUE(form->querryButton->isEnabled());
    // With no id for 四川 the click must end in a toast before any request goes out.
    form->querryBtnClick();
    EXPECT_EQ(kit::testing::lastToast(), ComputerViewController::kNoChoice);
    EXPECT_TRUE(sent("rest/score/queryNcre").empty());
    // The full map is put back, since the next steps look up 浙江 in it.
    form->dicProvience = listed;

    // The choice replaces the default 四川, and the query further down must carry its id, 33.
    pick(form, 1, "浙江");
    // A reload after a mode switch keeps what was chosen.
    form->cTableView->reloadData();
    kit::Application::shared().layoutWindows();
    EXPECT_EQ(form->choiceCell(1)->cellText->text(), "浙江");
    EXPECT_EQ(form->choiceCell(2)->cellText->text(), "Python语言程序设计");

    form->querryBtnClick();
    // The result card is pushed once the answer is in, so a change of the top screen is the sign
    // to wait for.
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() != form; }));
    const auto queries = sent("rest/score/queryNcre");
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].field("ncreDate"), "1");
    EXPECT_EQ(queries[0].field("ncreProvince"), "33");
    // 26 is the id of the Python subject chosen last. Had the choice of 网络技术 in between stuck, its
    // id 35 would be sent.
    EXPECT_EQ(queries[0].field("ncreSubject"), "26");
    EXPECT_EQ(queries[0].field("idCardNum"), "330102200501011234");
    // A query carries one kind of number; in ID card mode the exam ticket field is left out
    // altogether rather than sent empty.
    EXPECT_EQ(queries[0].fields.count("examCardNum"), 0u);
    auto card = std::dynamic_pointer_cast<ComputerDetailCon>(navigation->topViewController());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->nameLable->text(), "林小雨");
    EXPECT_EQ(card->scoreLable->text(), "87");
    EXPECT_EQ(card->timeLable->text(), "2026.9");
    EXPECT_EQ(card->isPassBtn->titleForState(kit::ControlStateNormal), "通过");
    EXPECT_EQ(card->logLable->text(), "恭喜你，考试通过了");
    // The form is still on the stack below the card, yet its timer must have stopped.
    EXPECT_FALSE(form->timer->isValid());
    // The result is kept under this key, from which a card reads it when opened.
    EXPECT_FALSE(kit::UserDefaults::standard().objectForKey("kQuerryComputer").isNil());

    // "重新查询" forgets the result and opens a new form, which takes the lists it stored.
    card->rightConfig();
    kit::testing::advance(1); // the push's animation
    EXPECT_TRUE(kit::UserDefaults::standard().objectForKey("kQuerryComputer").isNil());
    auto again = std::dynamic_pointer_cast<ComputerViewController>(navigation->topViewController());
    ASSERT_TRUE(again);
    kit::Application::shared().layoutWindows();
    // The cell is tested first because the new form may not have built it yet.
    ASSERT_TRUE(waitFor([&] { return again->cell && again->cell->codeNumberImage->image() != nullptr; }));
    EXPECT_FALSE(MyMBProgressHUD::isShow());
    // The counts are still one after a second form opened, which shows that the lists came from
    // storage and not from another request.
    EXPECT_EQ(sent("rest/score/queryNcreDate").size(), 1u);
    EXPECT_EQ(sent("rest/score/queryNcreProvince").size(), 1u);
    EXPECT_EQ(again->arryProvience, form->arryProvience);
}

// Covers two failures: a number of the wrong length is stopped on the device, and a wrong captcha
// is refused by the server. After the second the form stays open with a new picture.
TEST_F(TimetableRecordsTest, AFailedNcreQueryToastsAndFetchesANewCaptcha) {
    login();
    auto form = openNcreForm();
    form->cell->adButtonClick(); // exam ticket mode keeps the captcha on this form
    EXPECT_FALSE(form->cell->backView3->isHidden());
    // Switching the mode fetches a captcha of its own. The count on the next line is taken after
    // that has settled, so the later comparison with captchas + 1 sees one fetch, the one caused
    // by the refusal.
    settled(form);
    const auto captchas = sent("rest/score/queryNcreCode").size();
    form->cell->nameText->setText(std::string("林小雨"));
    form->cell->numberText->setText(std::string("263301260100123")); // 15: too short here
    // The length check comes before sending, which is why the test finds a single query at the
    // end.
    form->querryBtnClick();
    EXPECT_EQ(kit::testing::lastToast(), ComputerViewController::kBadNumber);

    form->cell->numberText->setText(std::string("2633012601001234"));
    // Any text other than the picture's code is refused.
    form->cell->validText->setText(std::string("zzzz"));
    pick(form, 1, "浙江");
    chooseLevel(form, 0, "C语言程序设计");
    // Taken right before sending, so that a different picture afterwards can be put down to the
    // refusal.
    const auto shownCaptcha = form->cell->codeNumberImage->image();
    form->querryBtnClick();
    ASSERT_TRUE(waitFor([&] { return toasted("验证码错误"); }));
    // A new captcha replaces the one refused.
    ASSERT_TRUE(waitFor([&] { return form->cell->codeNumberImage->image() != shownCaptcha; }));
    ASSERT_TRUE(waitFor([&] { return sent("rest/score/queryNcreCode").size() == captchas + 1; }));
    EXPECT_EQ(navigation->topViewController(), form);
    const auto queries = sent("rest/score/queryNcre");
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].field("examCardNum"), "2633012601001234");
    // In exam ticket mode it is the ID card field that is left out.
    EXPECT_EQ(queries[0].fields.count("idCardNum"), 0u);
    // The form's tick stops when the form goes.
    left.push_back(form);
    navigation->popViewController(false);
    kit::testing::runUntilIdle();
    EXPECT_FALSE(form->timer->isValid());
}

TEST_F(TimetableRecordsTest, ChoosingAWayOfEntryAgainEmptiesTheNumberAndBringsANewCaptcha) {
    login();
    auto form = openNcreForm();
    // Either box, the one checked already too, sets its way of entry anew.
    for (const auto& box : {form->cell->checkButton1, form->cell->checkButton2, form->cell->checkButton2}) {
        // The request of the previous round has to be finished, or it would be counted in this
        // one.
        settled(form);
        const auto captchas = sent("rest/score/queryNcreCode").size();
        form->cell->numberText->setText(std::string("2633012601001234"));
        ASSERT_TRUE(kit::testing::tap(box));
        EXPECT_EQ(form->cell->numberText->text(), "");
        EXPECT_TRUE(waitFor([&] { return sent("rest/score/queryNcreCode").size() == captchas + 1; }));
    }
    // The last box tapped was the second, which stands for the exam ticket.
    EXPECT_TRUE(kit::UserDefaults::standard().boolForKey("isExamCard"));
    settled(form);
}

// A section's row count tells whether it is open. Subject 0 goes from 0 rows to 3 and back to 0
// when subject 1 opens with its single row; choosing subject 1 again closes it.
TEST_F(TimetableRecordsTest, TheLevelChooserOpensOneSubjectAtATime) {
    login();
    auto chooser = kit::create<ComputerLevelViewController>();
    push(chooser);
    ASSERT_TRUE(waitFor([&] { return chooser->level.size() == 2; }));
    EXPECT_EQ(chooser->numberOfRowsInSection(*chooser->clTableview, 0), 0u);
    chooser->changeSection(0);
    EXPECT_EQ(chooser->numberOfRowsInSection(*chooser->clTableview, 0), 3u);
    chooser->changeSection(1);
    EXPECT_EQ(chooser->numberOfRowsInSection(*chooser->clTableview, 0), 0u);
    EXPECT_EQ(chooser->numberOfRowsInSection(*chooser->clTableview, 1), 1u);
    chooser->changeSection(1);
    // -1 means that no subject is open.
    EXPECT_EQ(chooser->selectSection, -1);
    // The level's name leads to the id that a query sends as its subject.
    EXPECT_EQ(chooser->dicSub.at("网络技术"), 35);
}

TEST_F(TimetableRecordsTest, TheNcreCardShowsAFailedResult) {
    auto score = kit::create<ScoreVO>();
    score->userName = "陈思远";
    score->strType = "一级计算机基础";
    score->strYear = "2026";
    score->strMonth = "3";
    score->totalScore = 52;
    score->isPass = false;
    score->codeUrl = "http://example.invalid/captcha.png";
    // The card takes its result from user defaults, so the archived score has to be there before
    // the card is pushed.
    kit::UserDefaults::standard().setObject(kit::Value(Common::archiveCarPriceData(kit::Value(score))),
                                            "kQuerryComputer");
    auto card = kit::create<ComputerDetailCon>();
    push(card);
    EXPECT_EQ(card->scoreLable->text(), "52");
    EXPECT_EQ(card->isPassBtn->titleForState(kit::ControlStateNormal), "未通过");
    EXPECT_EQ(card->logLable->text(), "很遗憾，再接再厉吧");
    EXPECT_EQ(card->timeLable->text(), "2026.3");
    ASSERT_TRUE(card->scoreData);
    EXPECT_FALSE(card->scoreData->codeUrl); // a stored result never carries a captcha address
}

// A long subject's name shows whole on its button, the pass mark beside it, on the narrow screen too.
TEST_F(TimetableRecordsTest, TheNcreCardShowsALongSubjectWhole) {
    for (const double width : {320.0, 375.0}) {
        SCOPED_TRACE(width);
        // The screen and window get their new width before the card is made, so the card is laid
        // out for that width from the start.
        kit::Screen::main().setSize({width, 568});
        window->setFrame(kit::Screen::main().bounds());
        auto score = kit::create<ScoreVO>();
        score->userName = "陈思远";
        score->strType = "二级Python语言程序设计";
        score->strYear = "2026";
        score->strMonth = "12";
        score->totalScore = 81;
        score->isPass = true;
        kit::UserDefaults::standard().setObject(kit::Value(Common::archiveCarPriceData(kit::Value(score))),
                                                "kQuerryComputer");
        auto card = kit::create<ComputerDetailCon>();
        push(card);
        kit::Application::shared().layoutWindows();
        // Collects the descriptions of cut labels and ignores other findings. Comparing with an
        // empty list, instead of checking a count, prints the offending labels when the test
        // fails.
        std::vector<std::string> cut;
        for (const auto& problem : kit::render::checkScreenLooks()) {
            if (problem.kind == kit::render::LookProblem::Kind::TruncatedLabel) {
                cut.push_back(problem.description());
            }
        }
        EXPECT_EQ(cut, std::vector<std::string>());
        const auto level = card->levelBtn->frame(), pass = card->isPassBtn->frame(),
                   time = card->timeLable->frame();
        // From left to right come the date, the subject and the pass mark. None may reach into the
        // next, and the last must end within the screen.
        EXPECT_LE(time.maxX(), level.minX());
        EXPECT_LE(level.maxX(), pass.minX());
        EXPECT_LE(pass.maxX(), width);
        EXPECT_EQ(card->timeLable->text(), "2026.12");
    }
}

// Keeps what the screens hand the share sheet.
class SharesKept : public WebServices {
public:
    std::vector<ShareContent> shares;
    // Keeps the content with its callback and doesn't call it, so the test decides when a share
    // ends and with which code.
    void showShareSheet(const Screen&, const ShareContent& content) override { shares.push_back(content); }
};

TEST_F(TimetableRecordsTest, EachResultCardSharesAPictureOfItselfAndAFinishedShareHidesTheIndicator) {
    auto kept = std::make_shared<SharesKept>();
    // Replaces the services for the whole process; the last line of the test takes the replacement
    // out again.
    WebServices::setShared(kept);
    auto score = kit::create<ScoreVO>();
    score->userName = "林小雨";
    score->totalScore = 562;
    score->isPass = true;
    // One archived score serves both cards, as they differ in the key they read.
    const auto archived = kit::Value(Common::archiveCarPriceData(kit::Value(score)));
    struct Case {
        const char* key;
        // A function rather than a finished card, because the score must be stored under the key
        // before the card is built.
        std::function<std::shared_ptr<ScoreCardController>()> make;
    };
    const Case cases[] = {
        {"kQuerryCET4", [] { return kit::create<EnglishDetailViewController>(); }},
        {"kQuerryComputer", [] { return kit::create<ComputerDetailCon>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        kept->shares.clear();
        kit::UserDefaults::standard().setObject(archived, c.key);
        auto card = c.make();
        push(card);
        ASSERT_TRUE(card->shareBtn);
        ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(card->view(), "分享成绩")));
        ASSERT_EQ(kept->shares.size(), 1u);
        const auto& shared = kept->shares[0];
        EXPECT_EQ(shared.text, kScoreShareText);
        ASSERT_TRUE(shared.image);
        // The shared picture has the size of the card's whole view.
        EXPECT_EQ(shared.image->size(), card->view()->bounds().size);
        ASSERT_TRUE(shared.finished);
        // Only a finished share (code 200) ends the indicator.
        MyMBProgressHUD::show(std::string("请等待"));
        // 500 stands for any code but the finished one and must leave the indicator up.
        shared.finished(500);
        EXPECT_TRUE(MyMBProgressHUD::isShow());
        shared.finished(kScoreShareFinished);
        EXPECT_FALSE(MyMBProgressHUD::isShow());
        // Takes the card off so that the next case finds its own share button on the stack's top
        // screen.
        navigation->popViewController(false);
        kit::testing::runUntilIdle();
    }
    WebServices::setShared(nullptr);
}

// A refused refresh may change nothing but the toasts, so the picture, the stored captcha state
// and the number of toasts are noted first and compared afterwards.
TEST_F(TimetableRecordsTest, ARefusedNcreCaptchaRefreshSaysWhyAndKeepsThePicture) {
    login();
    auto form = openNcreForm();
    settled(form); // the row shown again as the choice lists came brings its own captcha
    const auto picture = form->cell->codeNumberImage->image();
    const auto state = kit::UserDefaults::standard().stringForKey("computersCookie");
    // Shown and waiting toasts are added together, so a toast that moves from the queue to the
    // screen in the meantime leaves the sum unchanged.
    const auto toasts = kit::ToastCenter::defaultCenter().history().size() +
                        kit::ToastCenter::defaultCenter().pendingTexts().size();
    // Without the session the records server no longer knows who asks.
    kit::SecureStore::standard().removeObjectForKey("kCookieSession");
    ASSERT_TRUE(kit::testing::tap(form->cell->refreshButton));
    ASSERT_TRUE(waitFor([&] { return toasted("请先登录"); }));
    // The refusal gives exactly one toast.
    EXPECT_EQ(kit::ToastCenter::defaultCenter().history().size() +
                  kit::ToastCenter::defaultCenter().pendingTexts().size(),
              toasts + 1);
    EXPECT_EQ(form->cell->codeNumberImage->image(), picture);
    // The stored state belongs to the picture still shown, so the refused answer must not replace
    // it.
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("computersCookie"), state);
}

TEST_F(TimetableRecordsTest, ThePictureZoomStartsFromTheLastFinishedPinch) {
    auto viewer = kit::create<CourseSystemImageViewcontroller>();
    push(viewer);
    std::shared_ptr<kit::PinchGestureRecognizer> recognizer;
    // The image may carry several recognizers, so the pinch is picked out by its type.
    for (const auto& gesture : viewer->image->gestureRecognizers()) {
        if (auto found = std::dynamic_pointer_cast<kit::PinchGestureRecognizer>(gesture)) {
            recognizer = found;
        }
    }
    ASSERT_TRUE(recognizer);
    // From the starting factor 1, a pinch of 2 shows the picture at 2. The class takes over the
    // factor when the pinch ends.
    recognizer->simulateChange(2);
    EXPECT_DOUBLE_EQ(viewer->image->transform().a, 2);
    recognizer->simulateEnd();
    EXPECT_DOUBLE_EQ(CourseSystemImageViewcontroller::lastScale(), 2);

    // A new screen starts from the stored factor; a cancelled pinch keeps its view but not the
    // factor.
    auto second = kit::create<CourseSystemImageViewcontroller>();
    push(second);
    std::shared_ptr<kit::PinchGestureRecognizer> other;
    for (const auto& gesture : second->image->gestureRecognizers()) {
        if (auto found = std::dynamic_pointer_cast<kit::PinchGestureRecognizer>(gesture)) {
            other = found;
        }
    }
    ASSERT_TRUE(other);
    other->simulateChange(0.5);
    // The stored factor is 2 here, and a pinch of 0.5 brings the view to 1.
    EXPECT_DOUBLE_EQ(second->image->transform().a, 1);
    other->simulateChange(1.5);
    // Counted again from the stored 2 and not from the 1 just shown: the pinch of 1.5 adds 0.5 and
    // gives 2.5, not the product 3.
    EXPECT_DOUBLE_EQ(second->image->transform().a, 2.5);
    other->simulateCancel();
    EXPECT_DOUBLE_EQ(CourseSystemImageViewcontroller::lastScale(), 2);
    EXPECT_DOUBLE_EQ(second->image->transform().a, 2.5);
}

// Asking for a refresh presents the captcha dialog, and the picture is fetched once a code is
// handed to the viewer. The test hands it over directly, without typing into the dialog.
TEST_F(TimetableRecordsTest, RefreshingThePictureGoesThroughTheCaptcha) {
    login();
    auto viewer = kit::create<CourseSystemImageViewcontroller>();
    push(viewer);
    EXPECT_FALSE(viewer->image->image());
    viewer->refesh();
    ASSERT_TRUE(waitFor([&] { return viewer->presentedViewController() != nullptr; }));
    auto dialog = std::dynamic_pointer_cast<CodeCon>(viewer->presentedViewController());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(kit::UserDefaults::standard().boolForKey("kShowImageCourse"));
    viewer->quedingCode(kCaptcha);
    ASSERT_TRUE(waitFor([&] { return viewer->image->image() != nullptr; }));
    // The picture is also written to a file, not just shown.
    EXPECT_TRUE(kit::FileManager::exists(EduCourseLeadingTool::eduImagePath()));

    // A wrong code leaves the picture shown before.
    const auto before = viewer->image->image();
    viewer->quedingCode("zzzz");
    // A wrong code changes nothing that could be awaited, so the test waits for the progress
    // indicator to go.
    ASSERT_TRUE(waitFor([] { return !MyMBProgressHUD::isShow(); }));
    EXPECT_EQ(viewer->image->image(), before);

    viewer->qiehuan();
    kit::testing::runUntilIdle();
    // Switching away clears the flag that marks the picture timetable as the chosen view.
    EXPECT_FALSE(kit::UserDefaults::standard().boolForKey("kShowImageCourse"));
}

TEST_F(TimetableRecordsTest, EscapeClosesTheCaptchaDialogAsItsCloseButtonDoes) {
    login();
    auto viewer = kit::create<CourseSystemImageViewcontroller>();
    push(viewer);
    viewer->refesh();
    ASSERT_TRUE(waitFor([&] { return viewer->presentedViewController() != nullptr; }));
    auto dialog = std::dynamic_pointer_cast<CodeCon>(viewer->presentedViewController());
    ASSERT_TRUE(dialog);
    // Lets the dialog finish appearing before the key is pressed; the second advance lets it
    // finish leaving.
    kit::testing::advance(1);
    EXPECT_TRUE(kit::testing::press(kit::testing::Key::Escape));
    kit::testing::advance(1);
    EXPECT_FALSE(viewer->presentedViewController());
    EXPECT_FALSE(dialog->view()->superview());
    // The key must close the dialog alone and leave the viewer on top.
    EXPECT_EQ(navigation->topViewController(), viewer);
}

// Keeps the last weeks and the last weekday with periods that the editor reported. Weeks arrive as
// integers, the periods as texts.
class SpareSlotListener : public shiDuanViewDelegate {
public:
    void saveWeekSelecedResult(const std::vector<int>& w) override { weeks = w; }
    void saveTimeSlelectResult(const std::vector<std::string>& d) override { dayAndPeriods = d; }
    std::vector<int> weeks;
    std::vector<std::string> dayAndPeriods;
};

TEST_F(TimetableRecordsTest, TheSpareSlotEditorReportsWeeksAscendingAndItsPeriods) {
    // A row is a third of the height, cut to a whole number: 300 gives 100 and 200 gives 66.
    for (const auto& [height, row] : std::vector<std::pair<double, double>>{{300, 100}, {200, 66}}) {
        auto view = kit::create<ShiDuanView>(kit::Rect(0, 0, 320, height));
        EXPECT_DOUBLE_EQ(view->rowHeight, row) << height;
    }
    auto view = kit::create<ShiDuanView>(kit::Rect(0, 100, 320, 300));
    auto listener = std::make_shared<SpareSlotListener>();
    view->delegate = listener;
    window->addSubview(view);
    // -2 opens the week picker and -1, further down, the period picker.
    view->clickBtnFiled(-2);
    kit::Application::shared().layoutWindows();
    // Tapped as 2 then 1 to show that this editor reports weeks sorted; the week picker's own
    // delegate gets them in tap order.
    for (int tag : {WeekSelectView::kFirstWeekTag + 1, WeekSelectView::kFirstWeekTag}) { // weeks 2, then 1
        for (const auto& week : view->weekPicker->allWeekArray) {
            if (week->tag == tag) {
                ASSERT_TRUE(kit::testing::tap(week));
            }
        }
    }
    ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(window, "完成")));
    EXPECT_EQ(listener->weeks, (std::vector<int>{1, 2}));

    view->clickBtnFiled(-1);
    // Rows count from 0, so 2, 4 and 1 mean weekday 3, first period 5 and last period 2.
    view->periodPicker->pickRow(2, 0);
    view->periodPicker->pickRow(4, 1);
    view->periodPicker->pickRow(1, 2); // no rule keeps the last period above the first
    EXPECT_EQ(view->jieshuSelectTextField->text(), "星期3 5-2节");
    view->hideKeyBoard(ShiDuanView::kPeriodBar);
    // After the bar is closed the listener holds the weekday, the first and the last period, in
    // that order.
    EXPECT_EQ(listener->dayAndPeriods, (std::vector<std::string>{"3", "5", "2"}));
    view->removeFromSuperview();
}

// The height is shared between the hint and the criteria: 250 over one hint and four lines gives
// 50, and 90 over one hint and two lines gives 30.
TEST_F(TimetableRecordsTest, TheRatingViewHasOneLinePerCriterionBelowItsHint) {
    auto view = kit::create<CourseCommentView>(kit::Rect(10, 20, 100, 250));
    EXPECT_DOUBLE_EQ(view->cellHeight, 50);
    // The width of 100 passed in is not used; the view spans the screen.
    EXPECT_DOUBLE_EQ(view->frame().width(), kit::Screen::main().bounds().width());
    EXPECT_EQ(view->bars.size(), 4u);
    EXPECT_TRUE(kit::testing::findLabel(view, CourseCommentView::kHint));
    EXPECT_TRUE(kit::testing::findLabel(view, "教学态度："));
    auto custom = CourseCommentView::make(kit::Rect(0, 0, 100, 90), {"课堂氛围：", "作业量："});
    EXPECT_DOUBLE_EQ(custom->cellHeight, 30);
    // Criteria passed in are the whole list and are not added to the usual four.
    EXPECT_EQ(custom->bars.size(), 2u);
    EXPECT_FALSE(kit::testing::findLabel(custom, "难易程度："));
}

TEST_F(TimetableRecordsTest, TheWeeklyScheduleFillsTheOldScheduleStoreUnderTheSignedInUser) {
    login();
    const std::string user = kit::UserDefaults::standard().stringForKey("userIdNumber").value_or("");
    ASSERT_FALSE(user.empty());
    auto& store = ObjectStore::context();
    // The object store was reset in SetUp, so a row found after the request must come from it.
    EXPECT_FALSE(ScheduleService::getScheduleByTime("15", user, "1", store));
    bool done = false;
    // Both callbacks set done, so a failed request is reported at once and doesn't run into the
    // wait's limit.
    PortAPI::getSchedule(
        *sender, std::string(""), std::string("0"), std::nullopt, std::nullopt, [&] { done = true; },
        [&](const PortAPI::Failure& failure) {
            ADD_FAILURE() << failure.text();
            done = true;
        });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_TRUE(ScheduleService::getScheduleByTime("15", user, "1", store));
    EXPECT_TRUE(ScheduleService::getScheduleByTime("15", user, "2", store));
    // The answer holds lessons for weekdays 1 and 2 of week 15 and none for weekday 3.
    EXPECT_FALSE(ScheduleService::getScheduleByTime("15", user, "3", store));
    const auto requests = sent("rest/schedule/querySchedule");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].hadToken);
    EXPECT_EQ(requests[0].field("userId"), user);
}

TEST_F(TimetableRecordsTest, ImportedRowsAreFiledUnderTheOwnerTheAcademicSystemNames) {
    login();
    auto& defaults = kit::UserDefaults::standard();
    const std::string account = defaults.stringForKey("userIdNumber").value_or("");
    ASSERT_FALSE(account.empty());
    // The academic system entry is picked by user type, so the type is set before the lookup.
    defaults.setObject(kit::Value("2"), "userType");
    const auto entry = JudgeIsHaveEduTool::returnEduVOByUserType();
    ASSERT_TRUE(entry && entry->course);

    auto screen = kit::create<kit::ViewController>();
    push(screen);
    auto tool = std::make_shared<EduCourseLeadingTool>();
    // The tool presents its captcha dialog on this screen.
    tool->father = screen;
    tool->coursevo = entry->course;
    tool->toolLeadingEduCouse();
    ASSERT_TRUE(waitFor([&] { return screen->presentedViewController() != nullptr; }));
    tool->quedingCode(kCaptcha);
    // By the time the answer comes the device names another user than the account the academic
    // system answered for: the rows are that account's.
    const std::string device = account + "0";
    // Changed after the code is handed over and before the wait begins. The added 0 makes sure
    // that the two ids differ.
    defaults.setObject(kit::Value(device), "userIdNumber");
    // The rows are read after the closing toast, when the import has finished.
    ASSERT_TRUE(waitFor([] { return toasted(EduCourseLeadingTool::kDone); }));

    auto& store = ObjectStore::context();
    EXPECT_FALSE(CourceDataService::selectCourseWithUserID(account, store).empty());
    // Rows found here would mean that the import took the owner from the device instead of from
    // the answer.
    EXPECT_TRUE(CourceDataService::selectCourseWithUserID(device, store).empty());
}

} // namespace
} // namespace pellak::testing
