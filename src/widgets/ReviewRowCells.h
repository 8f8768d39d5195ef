#pragma once
// The two rows of the reviewed people lists (an activity's participants, a club's applicants):
// the normal row, the person above either two buttons side by side with a divider or one wide
// button, and the row of edit mode with its tick box. A list gives the person's picture and
// texts (ReviewRowInfoView) and styles the buttons; the rows report what was touched with the
// row's record.

#include "kit/foundation/Value.h"
#include "kit/ui/TableViewCell.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {
class Button;
class ImageView;
} // namespace kit

namespace pellak {

// What a row reports; the list fills what it answers.
struct ReviewRowActions {
    std::function<void(const kit::Value& row)> left;
    std::function<void(const kit::Value& row)> right;
    std::function<void(const kit::Value& row)> big;
    std::function<void(const kit::Value& row)> head;
    // Edit row: the tick box was tapped; the new state.
    std::function<void(const kit::Value& row, bool ticked)> tick;
};

// The person's picture and texts; `head` takes the tap on the picture.
class ReviewRowInfoView : public kit::View {
public:
    virtual void fill(const kit::Value& row) = 0;
    std::shared_ptr<kit::ImageView> head;
};

class ReviewRowCell : public kit::TableViewCell {
public:
    static constexpr double kHeight = 135;
    explicit ReviewRowCell(const std::string& reuseIdentifier);
    void didCreate() override;
    void layoutSubviews() override;

    ReviewRowActions actions;
    // A row button's look: title, its colour and the picture before it.
    static void styleButton(const std::shared_ptr<kit::Button>& button, const char* title, const char* color,
                            const char* icon);

    std::shared_ptr<ReviewRowInfoView> info;
    std::shared_ptr<kit::Button> leftButton;
    std::shared_ptr<kit::Button> rightButton;
    std::shared_ptr<kit::Button> bigButton;
    std::shared_ptr<kit::View> spaceView;

protected:
    virtual std::shared_ptr<ReviewRowInfoView> makeInfo() = 0;
    // The record the row shows.
    virtual const kit::Value& shownRow() const = 0;
};

class ReviewEditRowCell : public kit::TableViewCell {
public:
    static constexpr double kHeight = 93;
    explicit ReviewEditRowCell(const std::string& reuseIdentifier);
    void didCreate() override;
    void layoutSubviews() override;

    bool isClicked = false;
    ReviewRowActions actions;
    std::shared_ptr<ReviewRowInfoView> info;
    std::shared_ptr<kit::Button> selectedButton;

protected:
    virtual std::shared_ptr<ReviewRowInfoView> makeInfo() = 0;
    virtual const kit::Value& shownRow() const = 0;
    // Fills the row and its tick.
    void showRow(const kit::Value& row, bool ticked);

private:
    void showTick();
};

} // namespace pellak
