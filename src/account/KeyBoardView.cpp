/*
 * Builds a pad of twelve buttons in a grid and reports presses to a delegate. Taps and the
 * desktop's keys meet in keyPressed(), which alone decides between the digit and the delete
 * callback. The delegate is held weakly, and presses after its end are ignored.
 */
#include "account/KeyBoardView.h"

#include "CoreLib/Color+Custom.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "util/Common.h"

namespace pellak {

void KeyBoardView::didCreate() {
    static const char* const titles[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "", "0", kDeleteTitle};
    // The key size is taken once from the frame, so the view needs its final size when it is
    // created.
    const double w = frame().width() / 3;
    const double h = frame().height() / 4;
    const kit::Color grey = Custom::colorWithHexString(kit::Value("#666666"));
    for (int i = 0; i < 12; ++i) {
        // Integer division gives the row and the remainder the column: "0" has index 10, so column
        // 1 and row 3. In a 300 by 200 frame it starts at (100, 150).
        auto key = kit::create<kit::Button>(kit::Rect(i % 3 * w, i / 3 * h, w, h));
        const std::string title = titles[i];
        key->setTitle(title);
        key->setTitleColor(grey);
        key->titleLabel()->setFont(kit::Font::systemFont(25));
        key->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        key->layer.borderWidth = 0.5;
        key->layer.borderColor = grey;
        key->layer.cornerRadius = 0;
        if (Common::judgeValidString(kit::Value(title))) {
            key->addTarget(kit::ControlEventTouchUpInside,
                           kit::weakly(sharedAs<KeyBoardView>(), [title](KeyBoardView& self, kit::Control&) {
                               self.keyPressed(title);
                           }));
        }
        addSubview(key);
        keys_.push_back(key);
    }
}

bool KeyBoardView::insertKeyText(const std::string& text) {
    // Takes exactly one digit; pasted text such as "12" or a letter is refused with false and
    // reaches no key.
    if (text.size() != 1 || text[0] < '0' || text[0] > '9') {
        return false;
    }
    keyPressed(text);
    return true;
}

bool KeyBoardView::deleteKeyBackward() {
    keyPressed(kDeleteTitle);
    return true;
}

void KeyBoardView::keyPressed(const std::string& title) {
    auto target = delegate.lock();
    if (!target) {
        return;
    }
    if (title == kDeleteTitle) {
        target->deleteBtnChar(title);
    } else {
        target->changeBtnChar(title);
    }
}

} // namespace pellak
