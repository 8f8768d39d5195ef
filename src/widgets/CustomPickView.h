#pragma once
// CustomPickView: the app's one bottom picker: a one-column wheel with a cancel and an OK button
// that slides up from the bottom of the screen. At most one exists in the process, from being shown
// until its closing slide has ended. When the screen's main view is a scroll view (a table), it is
// scrolled so that the target view ends 20 points above the picker, and back when it closes.
// A show while the previous picker is still sliding out makes a new one (the request is kept), and
// the old one's end leaves the room the new one made on the screen.

#include "kit/foundation/IndexPath.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class ScrollView;
} // namespace kit

namespace pellak {

// A row of the picker: its text.
class PickViewRow {
public:
    virtual ~PickViewRow() = default;
    virtual std::string strContent() const = 0;
};

class CustomPickView;

class CustomPickViewDelegate {
public:
    virtual ~CustomPickViewDelegate() = default;
    virtual void pickViewSelected(const kit::IndexPath&, const std::shared_ptr<PickViewRow>&) {}
    virtual void pickviewDismiss(CustomPickView&) {}
};

class CustomPickView : public kit::View, public kit::PickerViewDataSource, public kit::PickerViewDelegate {
public:
    static constexpr const char* kLayoutName = "CustomPickView";
    static constexpr double kSlideDuration = 0.5;

    static std::shared_ptr<CustomPickView>
    showPickViewOn(const std::shared_ptr<kit::View>& target,
                   std::vector<std::shared_ptr<PickViewRow>> content,
                   const std::shared_ptr<CustomPickViewDelegate>& delegate);
    static void dismiss();
    // The live picker, if any.
    static std::shared_ptr<CustomPickView> current();

    using kit::View::View;

    std::weak_ptr<CustomPickViewDelegate> delegate;
    std::vector<std::shared_ptr<PickViewRow>> dataArray;
    std::optional<kit::IndexPath> currentSelectIndex;
    std::shared_ptr<kit::View> targetView;
    bool isShowing = false;
    std::weak_ptr<kit::PickerView> pickV;
    std::weak_ptr<kit::View> backView;
    std::weak_ptr<kit::Button> cancleButton;
    std::weak_ptr<kit::Button> okButton;

    void selectIndex(const kit::IndexPath& path);
    void clickCancleButtn();
    void clickDoneButton();
    void initUI();
    void initDismisUI(bool resetContentSize);

    int numberOfComponents(kit::PickerView&) override { return 1; }
    int numberOfRowsInComponent(kit::PickerView&, int component) override;
    std::optional<std::string> titleForRow(kit::PickerView&, int row, int component) override;
    void didSelectRow(kit::PickerView&, int row, int component) override;

    // The main view of the screen on the normal-level window.
    static std::shared_ptr<kit::View> responseView();

private:
    bool closing_ = false;
    // The screen's scroll view this picker made room in, if any.
    std::weak_ptr<kit::ScrollView> scrolled_;
};

} // namespace pellak
