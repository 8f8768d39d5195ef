#pragma once
// The rows of the board's detail screens, and of an activity's: FindLostDetailCell and
// SchoolActivityDatailCell each come in variants, taken by index, under a reuse id that carries
// the index, so that one table never hands out a cell of another variant. They have no behaviour
// of their own: a screen takes the variant of a row and fills its outlets itself.
//
// FindLostDetailCell variants: 0 photo row, 1 lost-and-found summary, 2 publisher row, 5 call and
// message row, 6 comment-count row, 7 market summary, 8 activity row, 9 activity join row.
// SchoolActivityDatailCell variants: 0 activity summary, 1 participants, 2 description.

#include "kit/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace kit {
class Button;
class ImageView;
class Label;
} // namespace kit

namespace pellak {

class FindLostDetailCell : public kit::TableViewCell {
public:
    // "FindLostDetailCell%d" with the variant's index.
    static std::string identifierOf(int index);
    // A new cell of that variant, not selectable.
    static std::shared_ptr<FindLostDetailCell> variant(int index);

    explicit FindLostDetailCell(int index);
    int variantIndex() const { return index_; }

    // Summaries.
    std::weak_ptr<kit::ImageView> typeImage;
    std::weak_ptr<kit::Label> titleLabel;
    std::weak_ptr<kit::Label> timeLabel;
    std::weak_ptr<kit::Label> priceLabel;
    std::weak_ptr<kit::ImageView> seeNumImageV;
    std::weak_ptr<kit::Label> seeNumLabel;
    std::weak_ptr<kit::Label> findAndLostTimeLabel;
    std::weak_ptr<kit::ImageView> timeView;
    std::weak_ptr<kit::Label> findAndLostPlaceLabel;
    std::weak_ptr<kit::ImageView> placeView;
    std::weak_ptr<kit::ImageView> markBackImage;
    std::weak_ptr<kit::Button> addMyButton;
    std::weak_ptr<kit::Button> collectionButton;
    // Publisher row.
    std::weak_ptr<kit::ImageView> userHeadImag;
    std::weak_ptr<kit::Label> userNameLabel;
    std::weak_ptr<kit::Label> userCollegeLabel;
    // Call and message row, comment-count row, activity join row.
    std::weak_ptr<kit::Button> phoneButton;
    std::weak_ptr<kit::Button> messageButton;
    std::weak_ptr<kit::Label> pingLunLabel;
    std::weak_ptr<kit::Button> joinButton;

private:
    int index_;
};

class SchoolActivityDatailCell : public kit::TableViewCell {
public:
    // "SchoolActivityDatailCell%d" with the variant's index.
    static std::string identifierOf(int index);
    static std::shared_ptr<SchoolActivityDatailCell> variant(int index);

    explicit SchoolActivityDatailCell(int index);
    int variantIndex() const { return index_; }

    // The description (variant 2).
    std::weak_ptr<kit::Label> datailTextLabel;
    // The activity's summary and participants (variants 0 and 1).
    std::weak_ptr<kit::ImageView> datailImage;
    std::weak_ptr<kit::Label> datailTimeLabel;
    std::weak_ptr<kit::Label> datailPlaceLabel;
    std::weak_ptr<kit::Label> datailTypeLabel;
    std::weak_ptr<kit::Label> datailNameLabel;
    std::weak_ptr<kit::Label> isSchoolLabel;
    std::weak_ptr<kit::Label> joinPeopleNumberLabel;
    std::shared_ptr<kit::ImageView> timeImage;
    std::shared_ptr<kit::ImageView> placeImage;
    std::shared_ptr<kit::ImageView> typeImage;
    std::weak_ptr<kit::Button> textCollectionButton;
    std::weak_ptr<kit::Button> collectionButton;
    // The name label's leading inset: wider while the in-school mark sits before the name.
    double dataLableLeadingContain = 10;

private:
    int index_;
};

} // namespace pellak
