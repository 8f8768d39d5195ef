#pragma once
// KeyBoardView: the wallet's own 12-key digit pad, shown in place of the system keyboard under the
// six pay-password boxes. Rows "1 2 3", "4 5 6", "7 8 9" and a blank key, "0", "删除"; the blank
// key has no action. Each key with a title reports its title to the delegate. On the desktop the
// digit keys and Backspace press the same keys.

#include "kit/ui/Keyboard.h"
#include "kit/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
}

namespace pellak {

class KeyBoardViewDelegate {
public:
    virtual ~KeyBoardViewDelegate() = default;
    // A digit key ("0" to "9").
    virtual void changeBtnChar(const std::string& title) = 0;
    // The delete key ("删除").
    virtual void deleteBtnChar(const std::string& title) = 0;
};

class KeyBoardView : public kit::View, public kit::KeyInput {
public:
    static constexpr const char* kDeleteTitle = "删除";

    using kit::View::View;
    void didCreate() override;

    std::weak_ptr<KeyBoardViewDelegate> delegate;

    // The desktop's keys: a digit presses its key, Backspace the delete key.
    bool insertKeyText(const std::string& text) override;
    bool deleteKeyBackward() override;

    // The twelve keys, row by row.
    const std::vector<std::shared_ptr<kit::Button>>& keys() const { return keys_; }

private:
    void keyPressed(const std::string& title);

    std::vector<std::shared_ptr<kit::Button>> keys_;
};

} // namespace pellak
