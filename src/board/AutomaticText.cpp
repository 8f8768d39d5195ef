/*
 * Turns a list of records into rows of tag buttons and reports touches on them as notifications.
 * Both public layout calls end in layout, which places the buttons from left to right, wraps and
 * cuts off at the row limit, then centres the rows if asked. They differ in where the width comes
 * from, in the button style and in whether the buttons are added to a container. A touch goes
 * through buttonClik to the default notification centre, so listeners need no reference to this
 * object or to the button.
 */
#include "board/AutomaticText.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/String+XTSize.h"
#include "Entity/FindMainEntity.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/MainThread.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "util/PellakUitlCommon.h"

#include "kit/foundation/WeakBind.h"
#include <string>

namespace pellak {

// The slot is returned by reference so that sharedInstance can fill it and distroyInstance can
// empty it.
std::shared_ptr<AutomaticText>& AutomaticText::instanceSlot() {
    static std::shared_ptr<AutomaticText> instance;
    return instance;
}

// The layout helper makes views: it lives on the main thread, and needs no lock.
std::shared_ptr<AutomaticText> AutomaticText::sharedInstance() {
    KIT_DCHECK_MAIN_THREAD();
    auto& instance = instanceSlot();
    if (!instance) {
        instance = kit::create<AutomaticText>();
    }
    return instance;
}

// Callers that still hold the shared pointer keep the old object alive; just the slot is emptied.
void AutomaticText::distroyInstance() {
    KIT_DCHECK_MAIN_THREAD();
    instanceSlot().reset();
}

kit::Dictionary
AutomaticText::biaoQianToCell(const std::vector<std::shared_ptr<FindMainInterestEntity>>& records, double h,
                              const kit::Font& f, double sizeY, int duiQiType, double jiangGeYM, long maxRow,
                              double addViewWidth) {
    return layout(records, h, f, sizeY, duiQiType, jiangGeYM, maxRow, addViewWidth, nullptr);
}

kit::Dictionary
AutomaticText::biaoQianViews(const std::vector<std::shared_ptr<FindMainInterestEntity>>& records, double h,
                             const kit::Font& f, double sizeY, const std::shared_ptr<kit::View>& addView,
                             int duiQiType, double jiangGeYM, long maxRow) {
    // Without a container the width is 0, so each tag after the first starts a new row.
    const double width = addView ? addView->frame().width() : 0;
    return layout(records, h, f, sizeY, duiQiType, jiangGeYM, maxRow, width, addView);
}

kit::Dictionary AutomaticText::layout(const std::vector<std::shared_ptr<FindMainInterestEntity>>& records,
                                      double h, const kit::Font& f, double sizeY, int duiQiType,
                                      double jiangGeYM, long maxRow, double width,
                                      const std::shared_ptr<kit::View>& addView) {
    kit::Array buttonList;
    std::vector<std::vector<std::shared_ptr<kit::Button>>> rows(1);
    long row = 1;
    std::shared_ptr<kit::Button> last;
    const auto owner = sharedAs<AutomaticText>();
    for (std::size_t j = 0; j < records.size(); ++j) {
        // A missing record or keyword still gets a button, with an empty title, so positions in
        // the button list match positions in the records.
        const std::string keyWord = records[j] ? records[j]->keyWord.value_or("") : std::string();
        // The extra 10 is room around the text, shared by both sides.
        const double w = XTSize::sizeWithFontByHeight(keyWord, f, h).width + 10;
        kit::Rect frame(10, sizeY, w, h);
        if (last) {
            const auto previous = last->frame();
            // A tag may end exactly at width but not beyond it. The first tag is placed without
            // this test, so one wider than the width stays on row 1.
            if (previous.x() + previous.width() + 10 + w > width) {
                // row still counts the rows before this one, which makes it the new row's
                // zero-based index. With sizeY 5, h 20 and a gap of 8, the second row starts at 5
                // + 28 * 1 = 33.
                frame = kit::Rect(10, sizeY + (h + jiangGeYM) * static_cast<double>(row), w, h);
                ++row;
                rows.emplace_back();
            } else {
                frame = kit::Rect(previous.x() + previous.width() + 10,
                                  sizeY + (h + jiangGeYM) * static_cast<double>(row - 1), w, h);
            }
        }
        // The wrap above has already counted and opened the row that is one too many, so both are
        // taken back before stopping. With maxRow 2, the tag that would open row 3 ends the
        // layout, and later, shorter tags are not tried in the space left on row 2.
        if (row > maxRow) {
            row = maxRow;
            rows.pop_back();
            break;
        }
        auto button = kit::create<kit::Button>(kit::ButtonType::Custom, frame);
        button->setTitle(keyWord);
        button->titleLabel()->setFont(f);
        if (addView) {
            PellakUitlCommon::setFlat(button, 3, kit::Color::whiteColor(), 1);
        } else {
            PellakUitlCommon::setFlat(button, 9.5);
        }
        button->setBackgroundColor(
            Custom::colorWithHexString(records[j] ? kit::Value(records[j]->color) : kit::Value()));
        button->addTarget(owner, kit::ControlEventTouchUpInside,
                          kit::weakly(owner, [](AutomaticText& me, kit::Control& control) {
                              if (auto* tag = dynamic_cast<kit::Button*>(&control)) {
                                  me.buttonClik(*tag);
                              }
                          }));
        // The tag is the record's index, which lets a caller get from a button back to its record.
        button->tag = static_cast<int>(j);
        if (addView) {
            addView->addSubview(button);
        }
        rows.back().push_back(button);
        buttonList.add(button);
        last = button;
    }
    if (duiQiType == 1) {
        for (const auto& line : rows) {
            if (line.empty()) {
                continue;
            }
            const auto end = line.back()->frame();
            const double edge = end.x() + end.width();
            if (edge == width - 10) {
                continue;
            }
            // A row spans from 10 to edge, so its centred start is (width - (edge - 10)) / 2, and
            // the shift is that less the 10 it already has. For width 320 and edge 210 the shift
            // is 50: the row moves to 60..260, with 60 free on each side. A row ending at width -
            // 10 is already centred and was skipped.
            const double shift = (width - edge + 10) / 2 - 10;
            for (const auto& button : line) {
                auto frame = button->frame();
                frame.origin.x += shift;
                button->setFrame(frame);
            }
        }
    }
    kit::Dictionary result;
    result.set(kButtonListKey, buttonList);
    result.set(kRowKey, kit::format("%ld", row));
    return result;
}

void AutomaticText::buttonClik(kit::Button& button) {
    kit::Dictionary info;
    // The title is all that identifies the tag to listeners, so two tags with the same keyword
    // look alike to them.
    info.set(kClickButtonKey, button.titleForState(kit::ControlStateNormal).value_or(""));
    kit::NotificationCenter::defaultCenter().post(kInterestClassNotification, nullptr, info);
}

} // namespace pellak
