#pragma once
// Notification settings ("通知设置"): the message sound, the daily class reminder with its time of
// day, and the system-message alert, each a switch kept in user defaults at once.

#include "base/BSViewController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class DatePicker;
class ImageView;
class Label;
class Switch;
class TextField;
} // namespace kit

namespace pellak {

class SetNewsCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "SetNewsCell0";
    SetNewsCell();
    void didCreate() override;

    std::shared_ptr<kit::Label> nameLabel;
    std::shared_ptr<kit::Switch> switchView;
    std::shared_ptr<kit::Label> timeLabel;
    // Edited with a time picker instead of a keyboard; shows "HH:mm".
    std::shared_ptr<kit::TextField> timeNumberLabel;
    std::shared_ptr<kit::DatePicker> timePicker;
    std::shared_ptr<kit::ImageView> timeRightImage;

    void layoutSubviews() override;
};

class SetNewsCon : public BSViewController, public kit::TableViewDataSource, public kit::TableViewDelegate {
public:
    static constexpr const char* kPlayMessageAutio = "playMessageAutio";
    static constexpr const char* kTurriculumTell = "TurriculumTell";
    static constexpr const char* kTurriculumTellTime = "TurriculumTellTime";
    static constexpr const char* kIsCheckSchedule = "isCheckSchedule";
    static constexpr const char* kIsSystemRemind = "isSystemRemind";
    static constexpr const char* kDefaultTime = "20:00";

    std::shared_ptr<kit::TableView> tableView();

    void viewDidLoad() override;
    void leftButtonClick();
    void curriculumClick(kit::Switch& control);
    void closeSwitchClick(kit::Switch& control);
    // The time field's choice ("HH:mm").
    void timeChosen(const std::string& text);

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override {
        return 44.0;
    }
    std::optional<double> heightForHeaderInSection(kit::TableView&, std::size_t) override { return 10.0; }

private:
    std::shared_ptr<kit::TableView> tableView_;
};

} // namespace pellak
