#pragma once
// PayPasswordBoxes: the six masked one-digit boxes of a pay password and their entry rules,
// shared by the pay-password sheet and the pay-password steps. The boxes take digits only from the
// digit pad: a digit goes into the focused box and the focus moves on (it stays on the sixth box
// once all six are filled); delete clears the focused box and moves the focus back one. A touch on
// any box focuses the first empty one (the sixth when all are filled). Other input (a hardware
// keyboard) is taken only into an empty box and only when it is digits; it never moves the focus.

#include "account/KeyBoardView.h"
#include "kit/foundation/Object.h"
#include "kit/ui/TextField.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pellak {

class PayPasswordBoxes : public kit::Object, public kit::TextFieldDelegate, public KeyBoardViewDelegate {
public:
    static constexpr int kCount = 6;

    // Position 0 to 6 of the box that takes the next digit.
    int index = 0;
    // The six boxes, left to right.
    std::vector<std::shared_ptr<kit::TextField>> array;
    // The focused box.
    std::shared_ptr<kit::TextField> nowFiled;
    // The one pad the boxes share.
    std::shared_ptr<KeyBoardView> keyView;
    // Runs after each digit key.
    std::function<void()> onDigit;

    // Builds the six boxes into the strip (w/6 wide each, separators between them), each with the
    // pad as its input view and a bar of its own from makeBar.
    void fill(const std::shared_ptr<kit::View>& strip,
              const std::function<std::shared_ptr<kit::View>()>& makeBar);
    // The box texts joined in order.
    std::string password() const;
    // Whether the joined texts are exactly six decimal digits.
    static bool isSixDigits(const std::string& text);
    // Empties every box (the focus and position stay).
    void clear();

    void changeBtnChar(const std::string& title) override;
    void deleteBtnChar(const std::string& title) override;
    void textFieldDidBeginEditing(kit::TextField& field) override;
    bool shouldChangeCharactersInRange(kit::TextField& field, kit::Range range,
                                       const std::string& replacement) override;

private:
    void focus(int position);
    // The focus is being moved by the boxes themselves, not by a touch.
    bool focusing_ = false;
};

// The accessory bar over the pad: white, 45 high, "取消" at the left and "完成" at the right, both
// in #666666.
std::shared_ptr<kit::View> makePayPasswordBar(const std::function<void()>& cancel,
                                              const std::function<void()>& done);

} // namespace pellak
