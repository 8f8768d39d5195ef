// The participant lists' replies as records, and the list screens keeping their list as those
// records: every key into its field, numbers as texts, the signed-in rows under "sign", hostile
// replies giving sane records; the screen's model, page counter and saved parameters following
// first pages, later pages, a page past the end and a search.

#include "OfficerScreenFixture.h"
#include "src/widgets/PagedListAnswers.h"

#include "activitymanage/ManagerRecords.h"
#include "activitymanage/ParticipantCells.h"
#include "activitymanage/ParticipantListScreen.h"
#include "kit/foundation/Json.h"
#include "kit/testing/UI.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/ScreenRegistry.h"
#include "widgets/PagedList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace pellak {
namespace {

// Each record factory gets a hand-written reply, and the fields are compared one by one. The
// replies mix value forms on purpose: "error" comes as the text "0" here and as a number further
// down, "num" as "3" and as 2. Both forms must end in the field's own type.
TEST(ManagerRecords, EveryKeyFillsItsField) {
    // The unknown key "extra" must do no harm. Ids and the year are sent as numbers although their
    // fields are texts, so 9 has to arrive as "9" and 2024 as "2024".
    const auto review = AdminSignInCheckInfoModel::fromDictionary(kit::json::parse(R"({
        "error": "0", "message": "ok", "extra": [1],
        "data": {"num": "3", "data": [
            {"id": 9, "activityId": 101, "userId": 5, "name": "", "nickname": "小五", "year": 2024,
             "gmtCreate": "2026-03-01 10:00:00", "header": null, "selected": 2,
             "professionalName": "数学", "isSelected": true},
            "not a row", 7,
            {"userId": "6", "selected": "0"}]}})"));
    ASSERT_TRUE(review && review->data);
    EXPECT_EQ(review->error, 0);
    EXPECT_EQ(review->message, "ok");
    EXPECT_EQ(review->data->num, 3);
    // Four elements go in; the text and the 7 are dropped, so two remain. Index 1 below is
    // therefore the fourth element, userId "6", with no gap left where the others stood.
    ASSERT_EQ(review->data->data.size(), 2U) << "elements that are not rows are skipped";
    const Info& first = *review->data->data[0];
    // The reply's "id" goes to searchId, a different name from its key; userId is a separate
    // value, 5 in this row.
    EXPECT_EQ(first.searchId, "9");
    EXPECT_EQ(first.activityId, "101");
    EXPECT_EQ(first.userId, "5");
    // An empty text is kept as an empty text. That differs from the null header below, which
    // leaves its field without a value.
    EXPECT_EQ(first.name, "");
    EXPECT_EQ(first.nickname, "小五");
    EXPECT_EQ(first.year, "2024");
    EXPECT_EQ(first.gmtCreate, "2026-03-01 10:00:00");
    EXPECT_FALSE(first.header) << "a null header stays empty";
    EXPECT_EQ(first.selected, "2") << "a number reads as its text: refused";
    EXPECT_EQ(first.professionalName, "数学");
    EXPECT_TRUE(first.isSelected);
    EXPECT_EQ(review->data->data[1]->selected, "0");
    // This row has no "isSelected" key at all, so a missing flag must read as false.
    EXPECT_FALSE(review->data->data[1]->isSelected);

    const auto selected = AdminSignManagerInfoModel::fromDictionary(kit::json::parse(
        R"({"error": 0, "data": {"num": 2, "enter": [{"userId": 7, "name": "王七", "selected": 2}]}})"));
    ASSERT_TRUE(selected && selected->data);
    ASSERT_EQ(selected->data->enter.size(), 1U);
    EXPECT_EQ(selected->data->enter[0]->userId, "7");
    EXPECT_EQ(selected->data->num, 2);

    // The signed-in list's rows come under "sign"; its "enter" is not read.
    const auto signedIn = AdminSignManagerInfoModel::fromSignedInReply(kit::json::parse(
        R"({"error": 0, "data": {"num": 4, "enter": [{"userId": "x"}], "sign": [{"userId": 8}, {"userId": 9}]}})"));
    ASSERT_TRUE(signedIn && signedIn->data);
    // The two lists differ in length so that a mix-up shows: "enter" holds one row and "sign" two.
    // The rows taken from "sign" are still stored in the record's enter field, where the other
    // factory puts its own.
    ASSERT_EQ(signedIn->data->enter.size(), 2U);
    EXPECT_EQ(signedIn->data->enter[1]->userId, "9");
    EXPECT_EQ(signedIn->data->num, 4);

    // A selection record must survive being written to a dictionary and read back, so toDictionary
    // and fromDictionary have to agree on the keys of both fields.
    auto record = AdminActivityManagerCellSelectedInfoModel::create();
    record->userId = "5";
    record->selected = true;
    const auto again =
        AdminActivityManagerCellSelectedInfoModel::fromDictionary(kit::Value(record->toDictionary()));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->userId, "5");
    EXPECT_TRUE(again->selected);
}

TEST(ManagerRecords, HostileRepliesGiveSaneRecords) {
    // The brackets are balanced, 3000 opened and 3000 closed, so the text is well formed and only
    // its depth can make the reader give up.
    const std::string deep = std::string(3000, '[') + std::string(3000, ']');
    const struct {
        const char* name;
        std::string reply;
        bool record;
        std::size_t signedRows;
        std::int64_t num;
    } cases[] = {
        {"no data", R"({"error": 0})", true, 0, 0},
        {"data a text", R"({"error": 0, "data": "x"})", true, 0, 0},
        {"sign an object", R"({"error": 0, "data": {"sign": {"userId": 1}, "num": 2}})", true, 0, 2},
        {"num a word", R"({"error": 0, "data": {"sign": [], "num": "many"}})", true, 0, 0},
        {"nested past the reader's depth", R"({"error": 0, "data": {"sign": )" + deep + "}}", false, 0, 0},
        {"a NUL inside a text", R"({"error": 0, "data": {"sign": [{"userId": "1\u00002"}]}})", true, 1, 0},
        {"an array", "[1, 2]", false, 0, 0},
        {"cut off", R"({"error": 0, "data": {"sign": [{"userId": )", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = AdminSignManagerInfoModel::fromSignedInReply(kit::json::parse(c.reply));
        // A mismatch ends the whole test here, so the code below never follows a null model.
        ASSERT_EQ(static_cast<bool>(model), c.record);
        if (!model) {
            continue;
        }
        // Even the reply without "data" must give a non-null data record, so a reader of the model
        // can go straight to its rows and num.
        ASSERT_TRUE(model->data);
        EXPECT_EQ(model->data->enter.size(), c.signedRows);
        EXPECT_EQ(model->data->num, c.num);
    }
    // The argument is an object, not an array, and its "data" is a number; the result has to be an
    // empty list.
    EXPECT_TRUE(Info::listFromArray(kit::json::parse(R"({"data": 1})")).empty())
        << "a search reply without rows leaves no rows";
}

// The edit row takes its tick from the selection record it is given: a selected record ticks it,
// none leaves it bare, a new participant clears it; a tap flips the tick and reports it.
TEST(ManagerRecords, TheEditRowTicksByItsSelectionRecord) {
    auto row = kit::create<ActivityManagersBaseViewEditCell>(std::string("ASMEditCellReuseID"));
    std::vector<std::pair<std::string, bool>> reported;
    // The handler gets the row's participant and the tick's new state. Both are kept in order for
    // the comparison at the end.
    row->actions.tick = [&](const kit::Value& shown, bool ticked) {
        reported.emplace_back(shown["userId"].stringValue(), ticked);
    };
    auto record = AdminActivityManagerCellSelectedInfoModel::create();
    record->userId = "5";
    record->selected = true;
    // The participant is set before its selection record, because a new participant clears the
    // tick that the record then sets.
    row->setDic(kit::Value(kit::Dictionary{{"userId", kit::Value("5")}}));
    row->setSelectedModel(record);
    EXPECT_TRUE(row->isClicked);
    EXPECT_TRUE(row->selectedButton->imageForState(kit::ControlStateNormal));
    row->selectedButton->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    EXPECT_FALSE(row->isClicked);
    EXPECT_FALSE(row->selectedButton->imageForState(kit::ControlStateNormal));

    // Reused for another participant: no tick until a record says so; none is given.
    row->setDic(kit::Value(kit::Dictionary{{"userId", kit::Value("6")}}));
    EXPECT_FALSE(row->selectedButton->imageForState(kit::ControlStateNormal));
    record->selected = false;
    row->setSelectedModel(record);
    EXPECT_FALSE(row->isClicked);
    // Without a record the row must still answer a tap: it goes from bare to ticked and reports
    // user 6.
    row->setSelectedModel(nullptr);
    row->selectedButton->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    EXPECT_TRUE(row->isClicked);
    EXPECT_TRUE(row->selectedButton->imageForState(kit::ControlStateNormal));
    // Two taps, two reports. Setting a participant or a selection record changes the tick
    // silently, so the first record's tick for user 5 is absent here.
    EXPECT_EQ(reported, (std::vector<std::pair<std::string, bool>>{{"5", false}, {"6", true}}));
}

// The empty subclass gives these tests a suite name of their own, while the window, the sign-in
// and the helpers come from the fixture.
class ManagerListRecords : public OfficerScreenTest {};

TEST_F(ManagerListRecords, TheScreenKeepsItsListAsRecords) {
    // The same steps run on each list. rowsKey is the key its rows come under inside "data", and
    // review tells whether the screen's state keeps them in checkModel or in model.
    const struct {
        const char* name;
        const char* rowsKey;
        bool review;
    } members[] = {
        {"TestSignManager", "enter", false},
        {"InUseCheckManager", "data", true},
        {"InUseSignUpManager", "sign", false},
        {"InUseExceptionManager", "enter", false},
    };
    for (const auto& member : members) {
        SCOPED_TRACE(member.name);
        auto screen =
            std::dynamic_pointer_cast<ParticipantListScreen>(kit::ScreenRegistry::shared().make(member.name));
        ASSERT_TRUE(screen);
        screen->activity_id = "101";
        navigation->pushViewController(screen, false);
        // The screen's own first load must be over before send is replaced below; otherwise its
        // answer could arrive in the middle of the scripted ones.
        ASSERT_TRUE(kit::testing::runUntil([&] { return screen->list() && screen->list()->loaded(); }, 20));
        settle();
        std::vector<kit::Value> sent;
        std::vector<PagedListSuccess> answers;
        // From here on no request leaves the test. Each one is stored with its success callback
        // and stays open until the test answers it, so the state can be checked between the
        // request and its answer.
        screen->list()->send = [&](const std::string&, const kit::Value& params, PagedListSuccess success,
                                   PagedListFailure) {
            sent.push_back(params);
            answers.push_back(std::move(success));
        };
        // Builds a page in this list's shape. User "2" gets state 2, refused, and the others 0,
        // which the count of applicants below relies on.
        auto page = [&](std::vector<const char*> ids, int num) {
            kit::Array rows;
            for (const char* id : ids) {
                rows.add(kit::Value(kit::Dictionary{
                    {"userId", kit::Value(id)}, {"selected", kit::Value(std::string(id) == "2" ? 2 : 0)}}));
            }
            return kit::Value(kit::Dictionary{
                {"error", kit::Value(0)},
                {"data",
                 kit::Value(kit::Dictionary{{member.rowsKey, kit::Value(rows)}, {"num", kit::Value(num)}})}});
        };
        auto answer = [&](const kit::Value& reply) { testing::answerLatest(answers, reply); };
        auto ids = [&] {
            std::vector<std::string> shown;
            if (member.review) {
                for (const auto& row : screen->state()->checkModel()->data->data) {
                    shown.push_back(row->userId.value_or(""));
                }
            } else {
                for (const auto& row : screen->state()->model()->data->enter) {
                    shown.push_back(row->userId.value_or(""));
                }
            }
            return shown;
        };

        screen->list()->loadFirst(false);
        ASSERT_EQ(sent.size(), 1U);
        // This compares identity, not content: the saved parameters are the very dictionary that
        // was sent, and they are in place before the answer comes.
        EXPECT_TRUE(screen->state()->savedParams().sameObject(*sent.back().dictionary()));
        answer(page({"1", "2"}, 3));
        EXPECT_EQ(ids(), (std::vector<std::string>{"1", "2"}));
        // Rows are added while the counter is below num. With num 3, the first page moves it to 2
        // and the second to 3; the next answer, with user 4, is then dropped and the counter stays
        // at 3.
        EXPECT_EQ(screen->state()->pages(), 2);
        EXPECT_EQ(screen->state()->maxPages(), 3);
        if (member.review) {
            EXPECT_EQ(screen->state()->notRefusedCount(), 1) << "the refused applicant is not counted";
        }
        screen->list()->loadMore();
        EXPECT_TRUE(screen->state()->savedParams().sameObject(*sent.back().dictionary()));
        answer(page({"3"}, 3));
        EXPECT_EQ(ids(), (std::vector<std::string>{"1", "2", "3"}));
        EXPECT_EQ(screen->state()->pages(), 3);
        screen->list()->loadMore();
        answer(page({"4"}, 3));
        EXPECT_EQ(ids(), (std::vector<std::string>{"1", "2", "3"}))
            << "the page that reaches num adds nothing";
        EXPECT_EQ(screen->state()->pages(), 3);

        // A search replaces the rows and leaves the saved parameters and the counters alone.
        const kit::Dictionary before = screen->state()->savedParams();
        // The check after this line relies on a copied dictionary still counting as the same
        // object, so a search that saved its own parameters would show.
        screen->list()->search("张", false);
        EXPECT_TRUE(screen->state()->savedParams().sameObject(before));
        // A search reply has its rows under "data" for every list, whatever rowsKey is, and here
        // it carries no num, so maxPages has to keep its 3.
        answer(kit::Value(kit::Dictionary{
            {"error", kit::Value(0)},
            {"data", kit::Value(kit::Dictionary{{"data", kit::Value(kit::Array{kit::Value(kit::Dictionary{
                                                             {"userId", kit::Value(8)}})})}})}}));
        EXPECT_EQ(ids(), (std::vector<std::string>{"8"}));
        EXPECT_EQ(screen->state()->pages(), 3);
        EXPECT_EQ(screen->state()->maxPages(), 3);

        // Ticks are selection records by user id.
        screen->list()->setSelected("8", true);
        const auto records = screen->state()->selectedInfo();
        ASSERT_EQ(records.size(), 1U);
        EXPECT_EQ(records.at("8")->userId, "8");
        EXPECT_TRUE(records.at("8")->selected);
        // The replaced send refers to this round's local vectors, so the screen is popped and
        // settled while they still exist.
        navigation->popViewController(false);
        settle();
    }
}

// A state change leaves the ticks as they were: people still listed after the reload stay
// ticked (and "取消全选" stays); those the list no longer shows, or shows refused (edit mode hides
// them), are dropped.
TEST_F(ManagerListRecords, TicksOutlastAChange) {
    auto screen = std::dynamic_pointer_cast<ParticipantListScreen>(
        kit::ScreenRegistry::shared().make("InUseCheckManager"));
    ASSERT_TRUE(screen);
    screen->activity_id = "101";
    navigation->pushViewController(screen, false);
    ASSERT_TRUE(kit::testing::runUntil([&] { return screen->list() && screen->list()->loaded(); }, 20));
    settle();
    std::vector<std::string> urls;
    std::vector<PagedListSuccess> answers;
    // This time the address is kept instead of the parameters: the test counts the requests and
    // checks which one the bottom button sent.
    screen->list()->send = [&](const std::string& url, const kit::Value&, PagedListSuccess success,
                               PagedListFailure) {
        urls.push_back(url);
        answers.push_back(std::move(success));
    };
    // Rows as id and state.
    auto reply = [](std::vector<std::pair<const char*, const char*>> people) {
        kit::Array rows;
        for (const auto& [id, state] : people) {
            rows.add(
                kit::Value(kit::Dictionary{{"userId", kit::Value(id)}, {"selected", kit::Value(state)}}));
        }
        return kit::Value(kit::Dictionary{
            {"error", kit::Value(0)},
            {"data", kit::Value(kit::Dictionary{{"data", kit::Value(rows)}, {"num", kit::Value(2)}})}});
    };
    auto answer = [&](const kit::Value& value) { testing::answerLatest(answers, value); };
    screen->list()->loadFirst(false);
    answer(reply({{"1", "0"}, {"2", "0"}, {"3", "0"}}));
    // Selecting all is done in edit mode, so the mode is switched on first.
    screen->editButtonClicked();
    screen->selectAllButtonClicked();
    ASSERT_EQ(screen->list()->joinedSelection(), "1,2,3");
    screen->bottomRightClicked();
    ASSERT_EQ(urls.size(), 2U);
    EXPECT_NE(urls.back().find("T3BlcmF0ZQs"), std::string::npos);
    answer(kit::Value(kit::Dictionary{{"error", kit::Value(0)}}));
    // The test asks for no reload itself; the successful answer to the state change makes the
    // screen send this third request.
    ASSERT_EQ(urls.size(), 3U) << "the first page again";
    // The server lists the passed applicants 1 and 3 again, 3 now refused; 2 is gone.
    answer(reply({{"1", "1"}, {"4", "0"}, {"3", "2"}}));
    EXPECT_TRUE(screen->inEditMode());
    // Ticked were 1, 2 and 3. User 2 is no longer listed, 3 is now refused, and 4 is new and was
    // never ticked, which leaves 1.
    EXPECT_EQ(screen->list()->joinedSelection(), "1") << "no tick stays on a refused applicant";
    auto right = screen->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(right);
    auto button = std::dynamic_pointer_cast<kit::Button>(right->customView());
    ASSERT_TRUE(button);
    // The title stays although user 4 is listed without a tick, so it does not depend on every row
    // being ticked.
    EXPECT_EQ(button->currentTitle().value_or(""), "取消全选");
    settle();
}

} // namespace
} // namespace pellak
