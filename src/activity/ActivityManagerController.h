#pragma once
// The activity management hub ("活动管理"): an activity's counts and its rows by management type
// (sign-up review, selected participants, signed-in participants, exception review), each
// opening its list with a red star when its count is not "0", and the scan button for the
// types that sign in by QR code. Types 1 and 4 need no management: an alert closes the hub.

#include "Entity/ModelBase.h"
#include "base/BSViewController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
} // namespace kit

namespace pellak {

class ActivityManagerTopView;

// An activity's counts, as text: sign-ups waiting for review, selected participants, signed-in
// participants. "0" is none; anything else, a missing count included, is some.
struct AdminActivityManageInfoModel : Record<AdminActivityManageInfoModel> {
    std::optional<std::string> entersum;
    std::optional<std::string> capsum;
    std::optional<std::string> signsum;
    static const model::Schema& fields();
};

// One row of the hub: its name, the exception row's explanation, and the red count circle.
class AcitivtyManagerCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "ActMagCell";
    AcitivtyManagerCell();
    void didCreate() override;

    std::shared_ptr<AdminActivityManageInfoModel> model;
    std::int64_t methodType = 0;
    std::weak_ptr<kit::Label> buttonTitle;
    std::weak_ptr<kit::Label> exceptionBtnLabel;
    std::weak_ptr<kit::Button> redCycle;

    // The count of the row in that section, by the management type: the circle, or none for "0".
    void layoutRedCycleWithTitle(std::int64_t section);
    void initRedCycle();
};

class ActivityManagerController : public BSViewController,
                                  public kit::TableViewDataSource,
                                  public kit::TableViewDelegate {
public:
    static constexpr const char* kNotify = "AdminActivityManagerNotify";
    enum class Row { Review, Selected, SignedIn, Exception };

    // Set by the opener.
    std::string activity_id;
    std::int64_t activitymethodtype = 0;

    // The counts of the latest successful reply; none before it.
    std::shared_ptr<AdminActivityManageInfoModel> model;

    static std::vector<Row> rowsFor(std::int64_t methodType);
    static bool showsScan(std::int64_t methodType) { return methodType == 3 || methodType == 6; }
    // A row's count as the hub's counts give it ("0": none).
    std::string countFor(Row row) const;
    // The count shown in a section for a management type ("0": no circle).
    static std::string countInSection(const AdminActivityManageInfoModel* counts, std::int64_t section,
                                      std::int64_t methodType);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void loadActivityManagerData();
    void openRow(Row row);
    void scanBtnClicked();

    std::size_t numberOfSectionsInTableView(kit::TableView&) override;
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView&, std::size_t) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

    std::shared_ptr<ActivityManagerTopView> topView;
    std::shared_ptr<kit::TableView> tableView;
    std::shared_ptr<kit::Button> scanButton;

private:
    void showBackInfo();
    void initTableView();
};

} // namespace pellak
