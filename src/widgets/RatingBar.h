#pragma once
// TableViewTopHintView: a thin hint strip with a close button that list screens put at the top of
// a table; closing tells the delegate (the strip neither hides nor removes itself).
// RatingBar: five stars rated by sliding a finger over them in steps of one star; displays half
// stars too. A tap alone does not rate.

#include "kit/graphics/Image.h"
#include "kit/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class Button;
class ImageView;
class Label;
} // namespace kit

namespace pellak {

class TableViewTopHintViewDelegate {
public:
    virtual ~TableViewTopHintViewDelegate() = default;
    virtual void hintCancelBtnAction() = 0;
};

class TableViewTopHintView : public kit::View {
public:
    static constexpr const char* kLayoutName = "TableViewTopHintView";
    static constexpr const char* kBackgroundColor = "#FBEEC2";
    static constexpr const char* kTextColor = "#949393";

    // The last object of the layout of the same name.
    static std::shared_ptr<TableViewTopHintView> tableViewTopHintView();
    using kit::View::View;

    void awakeFromNib();
    void initUI();
    void cancelBtnClicked(const std::shared_ptr<kit::Button>& sender);

    std::weak_ptr<kit::Label> hintLabel;
    std::weak_ptr<kit::Button> cancelBtn;
    std::weak_ptr<kit::Button> hintBtn;
    std::weak_ptr<TableViewTopHintViewDelegate> delegate;
};

class RatingBarDelegate {
public:
    virtual ~RatingBarDelegate() = default;
    virtual void ratingChanged(float rating) = 0;
};

class RatingBar : public kit::View {
public:
    using kit::View::View;

    // The half picture may be absent (the empty star is used then).
    void setImageDeselected(const std::string& deselected, const std::optional<std::string>& halfSelected,
                            const std::string& fullSelected,
                            const std::shared_ptr<RatingBarDelegate>& delegate);
    void displayRating(float rating);
    float rating() const { return starRating; }

    void touchesMoved(const std::vector<kit::Touch>& touches) override;

    kit::ImagePtr unSelectedImage, halfSelectedImage, fullSelectedImage;
    float width = 0;
    float height = 0;
    float starRating = 0;
    float lastRating = 0;
    std::shared_ptr<kit::ImageView> s1, s2, s3, s4, s5;
    bool isIndicator = false;
    std::weak_ptr<RatingBarDelegate> delegate;

private:
    std::shared_ptr<kit::ImageView> star(int index) const;
};

} // namespace pellak
