#pragma once
// WelcomeView: the start-of-term pop-up that invites the user to the new-student guide (or, in
// its other variant, to help new students), or to put it off. Its main button is reported to a
// delegate; putting it off fades it and takes it away.

#include "kit/ui/View.h"

#include <memory>

namespace kit {
class Button;
class ImageView;
} // namespace kit

namespace pellak {

class WelcomeViewDelegate {
public:
    virtual ~WelcomeViewDelegate() = default;
    virtual void goWelecomClcik() = 0;
};

class WelcomeView : public kit::View {
public:
    static constexpr const char* kLayout = "WelcomeView";

    using kit::View::View;

    std::weak_ptr<kit::Button> delayBtn;
    std::weak_ptr<kit::Button> goWelcomeBtn;
    std::weak_ptr<kit::ImageView> backImage;
    std::weak_ptr<kit::View> contentView;
    std::weak_ptr<WelcomeViewDelegate> delegate;
    // true: the help-new-students variant; false: the new-student guide.
    bool type = false;

    // The pop-up of the layout file, styled, with the frame.
    static std::shared_ptr<WelcomeView> initWithFrame(const kit::Rect& frame);
    // A new pop-up over the whole view, for the variant.
    static std::shared_ptr<WelcomeView> showOnView(const std::shared_ptr<kit::View>& view, bool type);

    void updateView();
    void delayBtnClick();
    void goClick();

private:
    void style();
};

} // namespace pellak
