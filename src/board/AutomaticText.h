#pragma once
// AutomaticText: lays tags out in rows of buttons, left-aligned or centred, wrapping at the width
// given and stopping at a row limit. Every tag button's action is the process-wide instance's
// buttonClik, which posts "InterestClassNotification" with the tag's title.

#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Forward.h"

#include <memory>
#include <vector>

namespace pellak {

struct FindMainInterestEntity;

class AutomaticText : public kit::Object {
public:
    static constexpr const char* kInterestClassNotification = "InterestClassNotification";
    static constexpr const char* kClickButtonKey = "clickButton";
    static constexpr const char* kButtonListKey = "buttonList";
    static constexpr const char* kRowKey = "row";

    // The process-wide instance, made on first request.
    static std::shared_ptr<AutomaticText> sharedInstance();
    // Drops the process-wide instance; the next sharedInstance() makes a new one.
    static void distroyInstance();

    // The tags of the records, h high in font f, from y0 down with gap g between rows, at most m
    // rows within width W; alignment 0 left, 1 centred. Answers "buttonList" (the buttons, in
    // the records' order; a record past the last row gets none) and "row" (rows used, as text).
    kit::Dictionary biaoQianToCell(const std::vector<std::shared_ptr<FindMainInterestEntity>>& records,
                                   double h, const kit::Font& f, double sizeY, int duiQiType,
                                   double jiangGeYM, long maxRow, double addViewWidth);
    // The same layout inside a container: W is its width, each button is added to it, and the
    // buttons have corner radius 3 and a 1-point white border.
    kit::Dictionary biaoQianViews(const std::vector<std::shared_ptr<FindMainInterestEntity>>& records,
                                  double h, const kit::Font& f, double sizeY,
                                  const std::shared_ptr<kit::View>& addView, int duiQiType, double jiangGeYM,
                                  long maxRow);
    // A tag touched: posts "InterestClassNotification" with {"clickButton": its title}.
    void buttonClik(kit::Button& button);

private:
    kit::Dictionary layout(const std::vector<std::shared_ptr<FindMainInterestEntity>>& records, double h,
                           const kit::Font& f, double sizeY, int duiQiType, double jiangGeYM, long maxRow,
                           double width, const std::shared_ptr<kit::View>& addView);
    static std::shared_ptr<AutomaticText>& instanceSlot();
};

} // namespace pellak
