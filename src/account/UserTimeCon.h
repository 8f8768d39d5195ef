#pragma once
// The countdowns: named target dates with the days left ("剩") or gone ("超"), "今天" on the day.
// UserTimeCon lists the countdowns of the local store (past ones included, by date) and lets a
// signed-in user add, edit and delete them; every change goes to the server first and reaches the
// store only when the server accepts it. Countdowns the server marks with the user id "-1" offer no
// edit or delete. UserTimeEditCon adds one (the date from tomorrow up to ten years ahead) or edits
// a copy of one, which replaces the original only when the server accepts it.

#include "base/BSViewController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class DatePicker;
class Label;
class TextField;
} // namespace kit

namespace pellak {

struct SingleRemindVO;

class SingleRemindTimeTool {
public:
    SingleRemindTimeTool() = delete;
    // The signed whole days from today to the "yyyy-MM-dd" date, in the device's zone: "3" three
    // days ahead, "0" today, "-2" two days ago; a day with a daylight-saving change still counts as
    // one. A text that is not such a date counts from 1 January 1970.
    static std::string intervalSinceNow(const std::string& date);
};

class UserTimeCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "UserTimeCell";

    UserTimeCell();
    void didCreate() override;

    std::shared_ptr<kit::Label> userTimeName;
    std::shared_ptr<kit::Label> userTime;
    std::shared_ptr<kit::Label> otherlable;
    std::shared_ptr<kit::Label> shengTimeLabel;
    std::shared_ptr<kit::Label> shengLabel;
    std::shared_ptr<kit::Label> dayLabel;

    // Fills the row from the countdown.
    void show(const SingleRemindVO& remind);
};

class UserTimeCon : public BSViewController, public kit::TableViewDataSource, public kit::TableViewDelegate {
public:
    static constexpr const char* kTitle = "倒计时";
    static constexpr const char* kEmptyText = "还没有倒计时，点右上角的加号添加一个吧";

    std::vector<std::shared_ptr<SingleRemindVO>> userTimeList;
    std::shared_ptr<kit::TableView> tableView;
    // Said in place of the hidden table while the list is empty, so the screen is not left bare.
    std::shared_ptr<kit::Label> emptyLabel;
    std::function<void()> updateAppMainUserTime;

    void loadView() override;
    void viewDidLoad() override;
    // Reads the list from the store again.
    void load();
    void add();
    void leave();
    // The row's swipe button: 0 edit, 1 delete.
    void didTriggerRightUtilityButtonWithIndex(std::size_t index, const kit::IndexPath& path);

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override { return userTimeList.size(); }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    bool canEditRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override {
        return 60;
    }
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    std::optional<std::vector<kit::TableViewRowAction>>
    editActionsForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
};

class UserTimeEditCon : public BSViewController {
public:
    static constexpr const char* kBadName = "名称不能为空且最长不能超过10位";
    static constexpr const char* kNoDate = "请选择日期";
    static constexpr std::size_t kMaxName = 10;

    // Edit mode: the countdown and the list's reload.
    std::shared_ptr<SingleRemindVO> userTimeObject;
    std::function<void()> RefreshTabel;
    // Add mode: the list's reload, given the new countdown.
    std::function<void(const std::shared_ptr<SingleRemindVO>&)> RefreshTabelAdd;
    std::shared_ptr<SingleRemindVO> createObject;

    std::shared_ptr<kit::Label> nameLabel;
    std::shared_ptr<kit::TextField> nameTextField;
    std::shared_ptr<kit::Label> timeLabel;
    std::shared_ptr<kit::TextField> timeTextField;
    std::shared_ptr<kit::DatePicker> datePicker;

    void loadView() override;
    void viewDidLoad() override;
    // Checks the fields into the record being saved; false (with a message) when one is wrong.
    bool setValueSubmit();
    void submit();

private:
    // The record the fields go into: the new one, or the copy of the edited one.
    std::shared_ptr<SingleRemindVO> target();
    std::shared_ptr<SingleRemindVO> draft_;
};

} // namespace pellak
