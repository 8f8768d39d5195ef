#pragma once
// The activity management hub ("活动管理"): an activity's counts and its rows by management type
// (sign-up review, selected participants, signed-in participants, exception review), each
// opening its list with a red star when its count is not "0", and the scan button for the
// types that sign in by QR code. Types 1 and 4 need no management: an alert closes the hub.

#include "base/BSViewController.h"
#include "kit/ui/TableView.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
}

namespace pellak {

class ActivityManagerTopView;

class ActivityManagerController : public BSViewController,
                                  public kit::TableViewDataSource,
                                  public kit::TableViewDelegate {
public:
    static constexpr const char* kNotify = "AdminActivityManagerNotify";
    enum class Row { Review, Selected, SignedIn, Exception };

    // Set by the opener.
    std::string activity_id;
    std::int64_t activitymethodtype = 0;

    // The counts as the server sent them (text; a missing count is not "0").
    std::string entersum;
    std::string capsum;
    std::string signsum;
    bool loaded = false;

    static std::vector<Row> rowsFor(std::int64_t methodType);
    static bool showsScan(std::int64_t methodType) { return methodType == 3 || methodType == 6; }
    // The count shown on a row (empty: no circle).
    std::string countFor(Row row) const;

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
