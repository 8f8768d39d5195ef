#pragma once
// PayPassword: the pay-password sheet: a heading, a tip line and a white strip of six masked
// boxes fed by the digit pad, with "取消" and "完成" on a bar over the pad. The owner sets the
// texts and the delegate, then calls selfAddInputView once; it reads the boxes (array) and gives
// firstFiled the focus when the sheet shows.

#include "account/PayPasswordBoxes.h"
#include "kit/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Label;
class TextField;
} // namespace kit

namespace pellak {

class PayPasswordDelegate {
public:
    virtual ~PayPasswordDelegate() = default;
    // A delegate that does not take one of these leaves that button without effect.
    virtual void clickCancleDelegate() {}
    virtual void clickDoneDelegate() {}
};

class PayPassword : public kit::View {
public:
    using kit::View::View;
    void didCreate() override;

    std::shared_ptr<kit::Label> title;
    std::shared_ptr<kit::Label> tips;
    std::weak_ptr<PayPasswordDelegate> delegate;
    std::shared_ptr<kit::TextField> firstFiled;
    double width = 0;
    double height = 0;
    double Y = 0;
    double X = 0;

    // The white strip with the six boxes (made on first use).
    std::shared_ptr<kit::View> inputView();
    // The six boxes in order (empty until selfAddInputView).
    const std::vector<std::shared_ptr<kit::TextField>>& array() const { return boxes_->array; }
    int index() const { return boxes_->index; }
    std::shared_ptr<kit::TextField> nowFiled() const { return boxes_->nowFiled; }
    // The digit pad the boxes share (made on first use).
    std::shared_ptr<KeyBoardView> keyView();
    // The boxes' entry rules (the pad reports to them).
    const std::shared_ptr<PayPasswordBoxes>& boxes() const { return boxes_; }

    // Sizes the tip to its text, lays the strip below it, fits the sheet's height to the strip and
    // fills the strip with the boxes.
    void selfAddInputView();
    // The boxes' texts joined.
    std::string password() const { return boxes_->password(); }

    void clickCancle();
    void clickDone();

private:
    std::shared_ptr<kit::View> otherView();

    std::shared_ptr<PayPasswordBoxes> boxes_;
    std::shared_ptr<kit::View> inputView_;
};

} // namespace pellak
