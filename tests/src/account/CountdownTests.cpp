// Countdowns: the day count across zones and daylight-saving days; the list from the local store
// (rows, tags, swipe buttons, empty list); adding, editing and deleting against the stand-in, with
// the input checks, the server's refusals and the copy the editor works on.

#include "src/account/PaymentFixture.h"

#include "Entity/SingleRemindVO.h"
#include "account/UserTimeCon.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/TimeZone.h"
#include "kit/testing/Drawn.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "store/ConfigureServiceTool.h"
#include "store/ObjectStore.h"
#include "support/Helpers.h"

namespace pellak::payment_testing {

std::shared_ptr<SingleRemindVO> countdown(const std::string& rid, const std::string& name,
                                          const std::string& time, const std::string& userId = "1",
                                          const std::string& label = "") {
    auto record = SingleRemindVO::create();
    record->rid = rid;
    record->content = name;
    record->time = time;
    record->userId = userId;
    record->schoolId = "10";
    record->lable = label;
    record->day = SingleRemindTimeTool::intervalSinceNow(time);
    return record;
}

class CountdownDayCountTest : public kit::testing::Test {};

TEST_F(CountdownDayCountTest, WholeDaysInTheDevicesZone) {
    struct Case {
        const char* zone;
        const char* now; // local "yyyy-MM-dd HH:mm"
        const char* date;
        // A signed text, negative for dates that have passed, in the form in which the record
        // keeps it.
        const char* days;
    };
    // The count goes by calendar days and not by hours divided by 24. In New York the midnights of
    // 8 and 10 March 2025 are 24 + 23 = 47 hours apart, which whole division would turn into 1,
    // yet the answer is 2. In November the two days last 24 + 25 = 49 hours and also give 2.
    const Case cases[] = {
        {"Asia/Shanghai", "2025-12-12 10:00", "2025-12-12", "0"},
        {"Asia/Shanghai", "2025-12-12 00:00", "2025-12-13", "1"},
        {"Asia/Shanghai", "2025-12-12 23:59", "2025-12-11", "-1"},
        {"Asia/Shanghai", "2025-12-12 10:00", "2025-12-15", "3"},
        {"Asia/Shanghai", "2025-12-12 10:00", "2025-12-10", "-2"},
        {"Asia/Shanghai", "2025-12-12 10:00", "2026-12-12", "365"},
        // The same instant is still the 11th in Los Angeles.
        {"America/Los_Angeles", "2025-12-11 18:00", "2025-12-12", "1"},
        // Days of a daylight-saving change are 23 and 25 hours long and still count once.
        {"America/New_York", "2025-03-08 12:00", "2025-03-10", "2"},
        {"America/New_York", "2025-03-09 12:00", "2025-03-08", "-1"},
        {"America/New_York", "2025-11-03 09:00", "2025-11-02", "-1"},
        {"America/New_York", "2025-11-01 09:00", "2025-11-03", "2"},
        {"Pacific/Kiritimati", "2025-12-31 23:30", "2026-01-01", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.now + " -> " + c.date);
        const auto zone = kit::testing::zone(c.zone);
        // The zone is set before the formatter is made, so the case's "now" is read as local time
        // there. The clock is then moved to that very instant.
        kit::TimeZone::setDefault(zone);
        kit::DateFormatter formatter("yyyy-MM-dd HH:mm");
        const auto now = formatter.dateFromString(c.now);
        ASSERT_TRUE(now);
        clock().set(now->timeIntervalSince1970());
        EXPECT_EQ(SingleRemindTimeTool::intervalSinceNow(c.date), c.days);
    }
}

TEST_F(CountdownDayCountTest, TextsThatAreNoDateCountFromTheEpoch) {
    const std::string epoch = SingleRemindTimeTool::intervalSinceNow("1970-01-01");
    // From 1970 to the start of 2025 there are 55 × 365 + 14 leap days = 20089 days, and 12
    // December lies 345 days later, which makes 20434. The date is past, hence the minus.
    EXPECT_EQ(epoch, "-20434");
    for (const std::string& text : std::vector<std::string>{
             "", "2025-13-40", "abc", "2025-12", std::string("2025-12-12\0", 11), std::string(5000, '9')}) {
        // Whatever cannot be read as a date counts as the first day of 1970, a date with a zero
        // byte after it included. Just 20 characters go into the failure message, because one of
        // the texts is 5000 long.
        EXPECT_EQ(SingleRemindTimeTool::intervalSinceNow(text), epoch) << text.substr(0, 20);
    }
}

// Shares the list and its navigation controller between the helpers, so openList() must have run
// before shownNames(), row() or editor() is used.
class CountdownTest : public AccountScreenTest {
protected:
    // Writes to the local store behind the screen's back. It has to be called before openList(),
    // whose screen takes its rows from there.
    void store(const std::vector<std::shared_ptr<SingleRemindVO>>& list) {
        for (const auto& record : list) {
            ConfigureServiceTool::createOrUpdateSingleRemindData(record, ObjectStore::context());
        }
    }
    std::shared_ptr<UserTimeCon> openList() {
        list = kit::create<UserTimeCon>();
        navigation = showInStack(list);
        kit::testing::advance(1);
        return list;
    }
    // Reads only the cells now visible, in their order on screen; the tests keep their lists short
    // enough for that to be the whole list.
    std::vector<std::string> shownNames() {
        std::vector<std::string> out;
        for (const auto& cell : list->tableView->visibleCells()) {
            out.push_back(std::static_pointer_cast<UserTimeCell>(cell)->userTimeName->text().value_or(""));
        }
        return out;
    }
    std::shared_ptr<UserTimeCell> row(std::size_t index) {
        return std::dynamic_pointer_cast<UserTimeCell>(
            list->tableView->cellForRowAtIndexPath(kit::IndexPath(0, index)));
    }
    // Null when another screen is on top. The tests use it both to get the editor and, by
    // comparing with the earlier pointer, to prove that it is still open.
    std::shared_ptr<UserTimeEditCon> editor() {
        return std::dynamic_pointer_cast<UserTimeEditCon>(navigation->topViewController());
    }
    // Joins name, date and id as "name@date#id", read from the store and not from the list, so the
    // two can be compared separately.
    std::vector<std::string> storedNames() {
        std::vector<std::string> out;
        for (const auto& r :
             ConfigureServiceTool::selectAllSingleRemindWithOutFilter(ObjectStore::context())) {
            out.push_back(r->content.value_or("") + "@" + r->time.value_or("") + "#" + r->rid.value_or(""));
        }
        return out;
    }
    void TearDown() override {
        // The store is process-wide; without the reset the next test would find these countdowns
        // in its list.
        ObjectStore::reset();
        AccountScreenTest::TearDown();
    }
    std::shared_ptr<UserTimeCon> list;
    std::shared_ptr<kit::NavigationController> navigation;
};

TEST_F(CountdownTest, ListShowsEveryStoredCountdownByDate) {
    // Stored out of date order on purpose: the list has to sort them, and it puts the oldest
    // first. The second record has no tag and the third carries the user id "-1".
    store({countdown("1", "英语四级", "2025-12-15", "1", "考试"), countdown("2", "运动会", "2025-12-12"),
           countdown("3", "校庆", "2025-12-02", "-1")});
    openList();
    EXPECT_EQ(list->title(), std::optional<std::string>("倒计时"));
    EXPECT_FALSE(list->tableView->isHidden());
    EXPECT_FALSE(kit::testing::isDrawn(UserTimeCon::kEmptyText));
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"校庆", "运动会", "英语四级"}));

    auto past = row(0);
    // 2 December is ten days back. The minus of the count does not reach the number; the word in
    // the label beside it says that the date has passed.
    EXPECT_EQ(past->shengLabel->text(), std::optional<std::string>("超"));
    EXPECT_EQ(past->shengTimeLabel->text(), std::optional<std::string>("10"));
    EXPECT_TRUE(past->otherlable->isHidden());
    // The three labels are laid out from the right: the number ends 2 points before the unit, and
    // the word ends 2 points before the number. The chain follows the width of the number.
    EXPECT_DOUBLE_EQ(past->shengTimeLabel->frame().maxX(), past->dayLabel->frame().minX() - 2);
    EXPECT_DOUBLE_EQ(past->shengLabel->frame().maxX(), past->shengTimeLabel->frame().minX() - 2);

    auto today = row(1);
    EXPECT_EQ(today->shengTimeLabel->text(), std::optional<std::string>("今天"));
    EXPECT_TRUE(today->shengLabel->isHidden());
    EXPECT_TRUE(today->dayLabel->isHidden());
    // Today shows a word in place of a number. The unit is hidden, and the word moves right to the
    // edge where the unit would have ended.
    EXPECT_DOUBLE_EQ(today->shengTimeLabel->frame().maxX(), today->dayLabel->frame().maxX());

    auto ahead = row(2);
    EXPECT_EQ(ahead->shengLabel->text(), std::optional<std::string>("剩"));
    EXPECT_EQ(ahead->shengTimeLabel->text(), std::optional<std::string>("3"));
    EXPECT_FALSE(ahead->otherlable->isHidden());
    EXPECT_EQ(ahead->otherlable->text(), std::optional<std::string>("考试"));
    EXPECT_EQ(ahead->otherlable->layer.cornerRadius, 6);

    // The server's own countdowns ("-1") offer no buttons; the others edit and delete.
    EXPECT_FALSE(list->tableView->swipeToDelete(kit::IndexPath(0, 0)));
    ASSERT_TRUE(list->tableView->swipeToDelete(kit::IndexPath(0, 1)));
    const auto actions = list->tableView->swipeActions();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].title, "编辑");
    EXPECT_EQ(actions[1].title, "删除");
}

TEST_F(CountdownTest, EmptyListHidesTheTableAndLeavingTellsTheOpener) {
    openList();
    EXPECT_TRUE(list->tableView->isHidden());
    // The screen says why it is empty instead of being left bare.
    EXPECT_TRUE(kit::testing::isDrawn(UserTimeCon::kEmptyText));
    int told = 0;
    // The opener learns of the visit through this callback, which must fire exactly once on
    // leaving, even though nothing was changed.
    list->updateAppMainUserTime = [&] { ++told; };
    list->leave();
    EXPECT_EQ(told, 1);
}

TEST_F(CountdownTest, AddingNeedsASignedInUser) {
    openList();
    // No login() came before this, so add() must put up the question and leave the list on top,
    // with no editor opened behind it.
    list->add();
    kit::testing::runUntilIdle();
    const auto texts = kit::testing::screenTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "该内容需要登录后才能查看~是否马上注册/登录呢？"),
              texts.end());
    EXPECT_EQ(navigation->topViewController(), list);
}

TEST_F(CountdownTest, AddingChecksTheInputThenSavesWhatTheServerAccepted) {
    login();
    openList();
    list->add();
    kit::testing::advance(1);
    auto edit = editor();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->title(), std::optional<std::string>("新增倒计时"));
    // The new countdown starts with a date already filled in, one day after the fixture's 12
    // December.
    EXPECT_EQ(edit->timeTextField->text(), "2025-12-13"); // tomorrow
    EXPECT_EQ(edit->datePicker->datePickerMode(), kit::DatePickerMode::Date);
    // Before tomorrow or past ten years cannot be picked.
    edit->datePicker->pickDate(kit::Date::now());
    EXPECT_EQ(edit->timeTextField->text(), "2025-12-13");
    // 4000 days lie beyond the picker's end, so the choice is pulled back to it. The limit of
    // 315360000 seconds is 3650 days of 86400 seconds, which ignores leap days and ends on 10
    // December 2035.
    edit->datePicker->pickDate(kit::Date::now().addingTimeInterval(86400.0 * 4000));
    EXPECT_EQ(
        edit->timeTextField->text(),
        kit::DateFormatter("yyyy-MM-dd").stringFromDate(kit::Date::now().addingTimeInterval(315360000)));

    struct Input {
        std::string name;
        std::string date;
        const char* toast;
    };
    // Blank characters do not count as a name, and the third name has eleven characters, one more
    // than allowed. The last row has a good name, so it gets as far as the check of the date.
    const Input refused[] = {
        {"", "2026-01-01", "名称不能为空且最长不能超过10位"},
        {"   ", "2026-01-01", "名称不能为空且最长不能超过10位"},
        {"一二三四五六七八九十一", "2026-01-01", "名称不能为空且最长不能超过10位"},
        {"期末", "", "请选择日期"},
    };
    for (const auto& input : refused) {
        SCOPED_TRACE(input.toast);
        // Three of the rows expect the same toast. Without the reset a row that showed nothing
        // would pass on the toast of the row before it.
        kit::ToastCenter::resetDefaultCenter();
        edit->nameTextField->setText(input.name);
        edit->timeTextField->setText(input.date);
        edit->submit();
        EXPECT_EQ(latestToast(), std::optional<std::string>(input.toast));
        EXPECT_EQ(editor(), edit);
    }
    // The refusals happen on the device; not one of the four inputs caused a request.
    EXPECT_TRUE(requestsTo("course/remind/YWRk").empty());

    std::shared_ptr<SingleRemindVO> added;
    // Wraps the handler that the list gave the editor. The capture copies the old handler into
    // reload before the assignment replaces it, and calling it keeps the list's own refresh
    // working. Leaving that call out would break the checks of the shown names below.
    edit->RefreshTabelAdd = [&, reload = edit->RefreshTabelAdd](const std::shared_ptr<SingleRemindVO>& r) {
        added = r;
        reload(r);
    };
    edit->nameTextField->setText("一二三四五六七八九十"); // ten characters pass
    edit->timeTextField->setText("2026-01-01");
    edit->submit();
    // The callback comes only after the server has accepted the countdown, so waiting for it also
    // covers the request.
    ASSERT_TRUE(settle([&] { return added != nullptr; }));
    kit::testing::advance(1);
    EXPECT_FALSE(added->rid.value_or("").empty());
    // Nineteen days are left in December after the 12th, and 1 January makes 20.
    EXPECT_EQ(added->day, std::optional<std::string>("20"));
    // The id is chosen by the server, so the expected text is built from the record that was
    // handed back.
    EXPECT_EQ(storedNames(), std::vector<std::string>{"一二三四五六七八九十@2026-01-01#" + *added->rid});
    EXPECT_EQ(shownNames(), std::vector<std::string>{"一二三四五六七八九十"});
    EXPECT_EQ(navigation->topViewController(), list);
    EXPECT_EQ(latestToast(), std::optional<std::string>("新增成功"));
}

TEST_F(CountdownTest, UnreachableServerKeepsTheEditorAndItsText) {
    login();
    openList();
    list->add();
    kit::testing::advance(1);
    auto edit = editor();
    ASSERT_TRUE(edit);
    // The address is changed only after login and opening, so that the submit is the one step that
    // cannot reach the server.
    kit::Settings::override("RouteServer", kit::Value("http://127.0.0.1:9/index.php?"));
    edit->nameTextField->setText("考研");
    // Only the name is typed; the date was filled in when the editor opened, so the input passes
    // the checks and the request is really tried.
    edit->submit();
    ASSERT_TRUE(settle([] { return latestToast().has_value(); }));
    kit::testing::runUntilIdle();
    // The network's own message only, not a second one of the editor's.
    EXPECT_NE(latestToast(), std::optional<std::string>("保存失败，请重试"));
    EXPECT_EQ(editor(), edit);
    EXPECT_EQ(edit->nameTextField->text(), "考研");
    // Nothing is written locally before the server has answered, so a failed request leaves no
    // half-saved countdown behind.
    EXPECT_TRUE(ConfigureServiceTool::selectAllSingleRemindWithOutFilter(ObjectStore::context()).empty());
}

TEST_F(CountdownTest, EditingWorksOnACopyUntilTheServerAccepts) {
    login();
    // The second record belongs to user "2" while user "1" is signed in. The list shows it all the
    // same, and it is the server that refuses to change it.
    store({countdown("1", "英语四级", "2026-12-19"), countdown("3", "别人的", "2026-12-20", "2")});
    openList();
    ASSERT_EQ(list->userTimeList.size(), 2u);

    // Another user's countdown is refused: nothing changes, the editor stays.
    auto theirs = list->userTimeList[1];
    // The button index follows the order of the swipe actions: 0 edits and 1 deletes.
    list->didTriggerRightUtilityButtonWithIndex(0, kit::IndexPath(0, 1));
    kit::testing::advance(1);
    auto edit = editor();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->title(), std::optional<std::string>("编辑倒计时"));
    EXPECT_EQ(edit->nameTextField->text(), "别人的");
    edit->nameTextField->setText("改名");
    edit->submit();
    ASSERT_TRUE(settle([] { return !kit::testing::toastHistory().empty() || latestToast().has_value(); }));
    EXPECT_EQ(latestToast(), std::optional<std::string>("修改失败，请重试"));
    EXPECT_EQ(editor(), edit);
    // theirs is the very record the list holds, taken before the editor opened. Its unchanged name
    // proves that the editor was writing to a copy.
    EXPECT_EQ(theirs->content, std::optional<std::string>("别人的"));
    navigation->popViewController(false);
    kit::testing::advance(1);

    // The user's own is saved, in the list's record and in the store.
    auto mine = list->userTimeList[0];
    list->didTriggerRightUtilityButtonWithIndex(0, kit::IndexPath(0, 0));
    kit::testing::advance(1);
    edit = editor();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->timeTextField->text(), "2026-12-19");
    edit->nameTextField->setText("英语六级");
    edit->timeTextField->setText("2026-06-13");
    // Checked between typing and submitting: the list's record must not follow the text fields.
    EXPECT_EQ(mine->content, std::optional<std::string>("英语四级"));
    // Clears the failure toast of the first half, so the message read below can only be that of
    // this submit.
    kit::ToastCenter::resetDefaultCenter();
    edit->submit();
    // An accepted change closes the editor, so the list being on top again is the sign that the
    // answer has been handled.
    ASSERT_TRUE(settle([&] { return navigation->topViewController() == list; }));
    kit::testing::advance(1);
    EXPECT_EQ(latestToast(), std::optional<std::string>("修改成功"));
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"英语六级@2026-06-13#1", "别人的@2026-12-20#3"}));
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"英语六级", "别人的"}));
    // mine was fetched before the edit, so the list's record was updated in place and not
    // exchanged. The count was renewed with the date: 19 + 31 + 28 + 31 + 30 + 31 + 13 = 183 days.
    EXPECT_EQ(mine->day, std::optional<std::string>("183"));
}

TEST_F(CountdownTest, DeletingRemovesTheRowOnlyWhenTheServerDid) {
    login();
    store({countdown("1", "英语四级", "2026-12-19"), countdown("3", "别人的", "2026-12-20", "2")});
    openList();
    list->didTriggerRightUtilityButtonWithIndex(1, kit::IndexPath(0, 1));
    // The waiting indicator is up as soon as the handler returns. Its disappearance is then used
    // as the sign that the server has answered.
    EXPECT_TRUE(MyMBProgressHUD::isShow());
    ASSERT_TRUE(settle([] { return !MyMBProgressHUD::isShow(); }));
    kit::testing::runUntilIdle();
    EXPECT_EQ(latestToast(), std::optional<std::string>("删除失败"));
    // The refused row stays in the list, since the row is removed on the server's yes and not on
    // the tap.
    EXPECT_EQ(list->userTimeList.size(), 2u);

    list->didTriggerRightUtilityButtonWithIndex(1, kit::IndexPath(0, 0));
    ASSERT_TRUE(settle([&] { return list->userTimeList.size() == 1; }));
    kit::testing::advance(2);
    EXPECT_EQ(kit::testing::toastHistory().back(), "删除成功");
    // The store and the visible rows are checked apart from the list's own array, because the
    // deletion has to reach all three.
    EXPECT_EQ(storedNames(), std::vector<std::string>{"别人的@2026-12-20#3"});
    EXPECT_EQ(shownNames(), std::vector<std::string>{"别人的"});
    EXPECT_FALSE(MyMBProgressHUD::isShow());
}

} // namespace pellak::payment_testing
