#pragma once
// RightView and OptionView: the small menus that drop from the right end of the navigation bar:
// a column of entries on a background picture, hanging below the bars at the right edge of the
// screen, over a transparent layer as large as the main window that closes the menu when tapped
// anywhere else. A tapped entry is reported by its index and the menu closes. RightView shows an
// icon and a title per entry; OptionView has no icons and wider, taller rows with grey titles.
// Set titles (and images), the tap action, then creatButton and show.

#include "kit/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
}

namespace pellak {

class DropDownMenuView : public kit::View {
public:
    using TapAction = std::function<void(long index)>;

    // The view takes the main window's bounds; the arguments are not used.
    void init(const kit::Value& object, bool isMe);

    std::vector<std::string> titles;
    std::vector<std::string> images;
    TapAction TapActionBlock;

    void creatButton();
    // Puts the menu on top of the main window (once, however often it is called).
    void show();
    void hide();
    void meButtonClick(const std::shared_ptr<kit::Button>& button);
    void buttonClick(const std::shared_ptr<kit::Button>& button);

    // The panel of entries (tests and screens read its frame).
    std::shared_ptr<kit::View> panel() const { return panel_; }

protected:
    struct Measures {
        double panelWidth;
        double rightMargin;
        double rowHeight;
        double buttonX;
        double separatorWidth;
        double separatorHeight;
        const char* titleColor;
        bool icons;
    };
    explicit DropDownMenuView(Measures measures) : measures_(measures) {}

private:
    Measures measures_;
    std::shared_ptr<kit::View> backdrop_;
    std::shared_ptr<kit::View> panel_;
};

class RightView : public DropDownMenuView {
public:
    RightView();
};

class OptionView : public DropDownMenuView {
public:
    OptionView();
};

} // namespace pellak
