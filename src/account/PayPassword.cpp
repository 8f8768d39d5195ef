/*
 * Lays out the pay-password sheet from top to bottom and passes its two bar buttons on to a
 * delegate. The entry itself lives in the PayPasswordBoxes object, which didCreate makes and which
 * also holds the shared pad. Y is a running cursor: the title, the tip and then the strip are
 * placed from it, so the layout steps depend on their order.
 */
#include "account/PayPassword.h"

#include "CoreLib/Color+Custom.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"

namespace pellak {

void PayPassword::didCreate() {
    boxes_ = kit::create<PayPasswordBoxes>();
    width = frame().width();
    height = frame().height();
    // A seventh of the width is the margin on both sides: a sheet 350 wide gets X = 50 and a strip
    // of 250.
    X = width / 7;
    setBackgroundColor(Custom::colorWithHexString(kit::Value("#e3e1e2")));

    title = kit::create<kit::Label>(kit::Rect(0, 10, width, height * 0.25));
    title->setFont(kit::Font::systemFont(18));
    title->setTextColor(kit::Color::blackColor());
    title->setTextAlignment(kit::TextAlignment::Center);
    addSubview(title);
    Y = title->frame().maxY() + 5;

    tips = kit::create<kit::Label>(kit::Rect(X, Y, width - 2 * X, height * 0.25));
    tips->setFont(kit::Font::systemFont(15));
    tips->setTextColor(Custom::colorWithHexString(kit::Value("#666666")));
    tips->setTextAlignment(kit::TextAlignment::Center);
    tips->setNumberOfLines(0);
    addSubview(tips);
}

std::shared_ptr<kit::View> PayPassword::inputView() {
    // The frame is taken from Y at the first call and then kept, so selfAddInputView moves Y below
    // the tip before it asks for the strip.
    if (!inputView_) {
        inputView_ = kit::create<kit::View>(kit::Rect(X, Y, width - 2 * X, 40));
        inputView_->setBackgroundColor(kit::Color::whiteColor());
        inputView_->layer.cornerRadius = 5;
        inputView_->layer.borderWidth = 0.5;
        inputView_->layer.borderColor = Custom::colorWithHexString(kit::Value("#999999"));
    }
    return inputView_;
}

std::shared_ptr<KeyBoardView> PayPassword::keyView() {
    if (!boxes_->keyView) {
        boxes_->keyView =
            kit::create<KeyBoardView>(kit::Rect(0, 0, kit::Screen::main().bounds().width(), 250));
        boxes_->keyView->delegate = boxes_;
    }
    return boxes_->keyView;
}

std::shared_ptr<kit::View> PayPassword::otherView() {
    return makePayPasswordBar(
        kit::weakly(sharedAs<PayPassword>(), [](PayPassword& self) { self.clickCancle(); }),
        kit::weakly(sharedAs<PayPassword>(), [](PayPassword& self) { self.clickDone(); }));
}

// The tip's text must be set beforehand, as its height decides the rest. A tip ending at 101 gives
// Y = 106, a strip down to 146 and a sheet 156 high.
void PayPassword::selfAddInputView() {
    tips->sizeToFit();
    // Sizing to fit keeps the tip centred across the sheet's inner width.
    auto tipFrame = tips->frame();
    tipFrame.origin.x = X;
    tipFrame.size.width = width - 2 * X;
    tips->setFrame(tipFrame);
    Y = tips->frame().maxY() + 5;

    auto strip = inputView();
    addSubview(strip);
    auto sheet = frame();
    sheet.size.height = strip->frame().maxY() + 10;
    setFrame(sheet);

    // Makes the pad before fill, which hands the current keyView pointer to the boxes.
    keyView();
    boxes_->fill(strip, kit::weakly(sharedAs<PayPassword>(), &PayPassword::otherView));
    firstFiled = boxes_->array.empty() ? nullptr : boxes_->array.front();
    boxes_->nowFiled = firstFiled;
}

void PayPassword::clickCancle() {
    if (auto target = delegate.lock()) {
        target->clickCancleDelegate();
    }
}

void PayPassword::clickDone() {
    if (auto target = delegate.lock()) {
        target->clickDoneDelegate();
    }
}

} // namespace pellak
