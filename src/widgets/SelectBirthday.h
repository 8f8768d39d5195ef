#pragma once
// Two bottom-panel pickers under a white bar with "取消" on the left and "选择" on the right:
// SelectBirthday reports a date (with the time of day when asked) as text, SelectView the row
// chosen in a list of strings with the creator's tag. Either button removes the panel.

#include "kit/ui/DatePicker.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/View.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
}

namespace pellak {

class SelectBirthdayDelegate {
public:
    virtual ~SelectBirthdayDelegate() = default;
    virtual void successToSelectDateString(const std::string&) {}
};

class SelectViewDelegate {
public:
    virtual ~SelectViewDelegate() = default;
    virtual void successToSelectView(std::int64_t, std::int64_t) {}
};

class SelectBirthday : public kit::View {
public:
    static constexpr const char* kDateFormat = "yyyy/MM/dd";
    static constexpr const char* kDateTimeFormat = "yyyy/MM/dd HH:mm";

    static std::shared_ptr<SelectBirthday> initWithFrame(const kit::Rect& frame, kit::DatePickerMode mode);
    using kit::View::View;

    std::shared_ptr<kit::DatePicker> datePicker;
    std::weak_ptr<kit::Button> cancelBtn;
    bool time = false;
    std::weak_ptr<SelectBirthdayDelegate> del;

    void selectButtonClick();
    void cancelBtnClick(const std::shared_ptr<kit::Button>& button);
};

class SelectView : public kit::View, public kit::PickerViewDataSource, public kit::PickerViewDelegate {
public:
    static std::shared_ptr<SelectView> initWithFrame(const kit::Rect& frame,
                                                     const std::shared_ptr<std::vector<std::string>>& datas);
    using kit::View::View;

    std::shared_ptr<kit::PickerView> datePicker;
    // Held weakly: the creator keeps the list alive while the panel shows.
    std::weak_ptr<std::vector<std::string>> datas;
    std::int64_t tagSelect = 0;
    std::int64_t selectRow = 0;
    std::weak_ptr<kit::Button> cancelBtn;
    std::weak_ptr<SelectViewDelegate> del;

    int numberOfComponents(kit::PickerView&) override { return 1; }
    int numberOfRowsInComponent(kit::PickerView&, int component) override;
    std::optional<std::string> titleForRow(kit::PickerView&, int row, int component) override;
    void didSelectRow(kit::PickerView&, int row, int component) override;

    void selectButtonClick();
    void cancelBtnClick(const std::shared_ptr<kit::Button>& button);
};

} // namespace pellak
