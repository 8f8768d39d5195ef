/*
 * Keeps six one-digit fields acting as one entry. Pad keys arrive in changeBtnChar and
 * deleteBtnChar, which write to nowFiled, shift index and call focus; touches arrive in
 * textFieldDidBeginEditing, which sends them to the first empty box. The focusing_ flag tells the
 * two sources apart. keyView has to be set before fill, and fill is meant to run once, since it
 * appends to array.
 */
#include "account/PayPasswordBoxes.h"

#include "CoreLib/Color+Custom.h"
#include "kit/ui/Button.h"
#include "kit/ui/Screen.h"

#include <algorithm>

namespace pellak {

void PayPasswordBoxes::fill(const std::shared_ptr<kit::View>& strip,
                            const std::function<std::shared_ptr<kit::View>()>& makeBar) {
    const double w = strip->frame().width();
    const double h = strip->frame().height();
    for (int i = 0; i < kCount; ++i) {
        // Box i starts at i sixths of the strip: in a strip 300 wide, box 2 covers 100 to 150 and
        // its separator starts at 99.7, centred on the shared edge.
        auto box = kit::create<kit::TextField>(kit::Rect(i * w / kCount, 0, w / kCount, h));
        box->setTextAlignment(kit::TextAlignment::Center);
        box->setBorderStyle(kit::TextBorderStyle::None);
        box->delegate = sharedAs<PayPasswordBoxes>();
        box->setInputView(keyView);
        if (makeBar) {
            box->setInputAccessoryView(makeBar());
        }
        // textFieldDidBeginEditing reads the tag back as the box's position in array.
        box->tag = i;
        box->setSecureTextEntry(true);
        strip->addSubview(box);
        if (i > 0) {
            auto line = kit::create<kit::View>(kit::Rect(i * w / kCount - 0.3, 0, 0.6, h));
            line->setBackgroundColor(Custom::colorWithHexString(kit::Value("#e3e1e2")));
            // Drawn over the boxes' edges, the separator must not take their taps.
            line->userInteractionEnabled = false;
            strip->addSubview(line);
        }
        array.push_back(box);
    }
}

std::string PayPasswordBoxes::password() const {
    std::string out;
    for (const auto& box : array) {
        out += box->text();
    }
    return out;
}

// Tests bytes, so a full-width digit fails. "012345" passes and "12345" does not.
bool PayPasswordBoxes::isSixDigits(const std::string& text) {
    return text.size() == kCount &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void PayPasswordBoxes::clear() {
    for (const auto& box : array) {
        box->setText("");
    }
}

void PayPasswordBoxes::focus(int position) {
    if (position < 0 || position >= static_cast<int>(array.size())) {
        return;
    }
    nowFiled = array[position];
    index = position;
    // becomeFirstResponder can lead straight back into textFieldDidBeginEditing; the flag keeps
    // that call from choosing another box.
    focusing_ = true;
    nowFiled->becomeFirstResponder();
    focusing_ = false;
}

void PayPasswordBoxes::changeBtnChar(const std::string& title) {
    if (nowFiled) {
        nowFiled->setText(title);
    }
    // The sixth digit takes index from 5 to 6, past the last box, which is how onDigit can tell
    // that the entry is complete. No focus call follows then, so nowFiled stays on the sixth box
    // and a further digit replaces its text.
    if (index < kCount) {
        ++index;
    }
    if (index < kCount) {
        focus(index);
    }
    if (onDigit) {
        onDigit();
    }
}

void PayPasswordBoxes::deleteBtnChar(const std::string&) {
    if (nowFiled) {
        nowFiled->setText("");
    }
    // From 6 the step back is to 5, the sixth box that was just cleared. From 3 it is to box 2,
    // whose digit stays until the next delete or is overwritten by the next digit.
    if (index > 0) {
        --index;
    }
    focus(index);
}

void PayPasswordBoxes::textFieldDidBeginEditing(kit::TextField& field) {
    if (!focusing_) {
        // A touch on any box: the entry goes on from the first empty box (the last when all are
        // filled), so the six digits always land in the six boxes in order.
        int position = kCount - 1;
        for (int i = 0; i < static_cast<int>(array.size()); ++i) {
            if (array[i]->text().empty()) {
                position = i;
                break;
            }
        }
        if (position < static_cast<int>(array.size()) && array[position].get() != &field) {
            focus(position);
            return;
        }
    }
    for (const auto& box : array) {
        if (box.get() == &field) {
            nowFiled = box;
            index = box->tag;
        }
    }
}

bool PayPasswordBoxes::shouldChangeCharactersInRange(kit::TextField& field, kit::Range,
                                                     const std::string& replacement) {
    // A filled box refuses any edit that comes through the field itself; the pad's keys write with
    // setText. An empty replacement passes the digit test, as all_of holds for an empty range.
    if (!field.text().empty()) {
        return false;
    }
    return std::all_of(replacement.begin(), replacement.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::shared_ptr<kit::View> makePayPasswordBar(const std::function<void()>& cancel,
                                              const std::function<void()>& done) {
    const double width = kit::Screen::main().bounds().width();
    auto bar = kit::create<kit::View>(kit::Rect(0, 0, width, 45));
    bar->setBackgroundColor(kit::Color::whiteColor());
    const kit::Color grey = Custom::colorWithHexString(kit::Value("#666666"));
    auto add = [&](const char* title, const kit::Rect& frame, const std::function<void()>& action) {
        auto button = kit::create<kit::Button>(frame);
        button->setTitle(std::string(title));
        button->setTitleColor(grey);
        button->addTarget(kit::ControlEventTouchUpInside, [action](kit::Control&) {
            if (action) {
                action();
            }
        });
        bar->addSubview(button);
    };
    add("取消", kit::Rect(0, 0, 50, 45), cancel);
    add("完成", kit::Rect(width - 50, 0, 50, 45), done);
    return bar;
}

} // namespace pellak
