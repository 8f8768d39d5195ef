#pragma once
// Publishing a photo post of a club: a short text (80 characters at most) and one to nine pictures,
// checked for sensitive words, uploaded in order, then posted. A second confirm while a post is
// under way sends nothing; a picture that fails to upload stops the flow and nothing is posted.

#include "base/BSViewController.h"
#include "kit/graphics/Image.h"
#include "kit/ui/TextView.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
} // namespace kit

namespace pellak {

class CheekPicDetailVC;

// A picture tile of the post editor's grid: the picture (or the add picture) in `imageView`; a tap
// anywhere on it selects it.
class OrgDetailCollectionCell : public kit::View {
public:
    static constexpr const char* kReuseId = "CollectionViewCellId";
    using kit::View::View;
    void didCreate() override;
    void layoutSubviews() override;
    std::shared_ptr<kit::ImageView> imageView;
    // The tile's tap target, as wide and high as the tile.
    std::shared_ptr<kit::Button> selectButton;
};

class OrgDetailPublishController : public BSViewController, public kit::TextViewDelegate {
public:
    static constexpr std::size_t kLongestText = 80;
    static constexpr std::size_t kMostPictures = 9;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::string clubId;
    std::vector<kit::ImagePtr> picArray;
    std::shared_ptr<kit::TextView> textView;
    std::shared_ptr<kit::Label> placeHolderLabel;
    std::shared_ptr<kit::Label> countLabel;
    std::shared_ptr<kit::View> imageCollectView;
    std::shared_ptr<kit::Button> confirmButton;
    std::shared_ptr<CheekPicDetailVC> imageViewController;

    void goToFatherPage();
    // Escape leaves the form as its bar's "取消" does.
    bool goBackByKey() override;
    void comfirmAction();
    void clickAdd();
    void checkBigPic(std::size_t index);
    void reloadGrid();
    // Characters of a text (code points).
    static std::size_t characterCount(const std::string& text);

    bool shouldChangeTextInRange(kit::TextView&, kit::Range range, const std::string& replacement) override;
    void textViewDidChange(kit::TextView&) override;

private:
    void setPublishing(bool publishing);
    void upload();
    bool publishing_ = false;
    // Whether the text has been said to be too long since it last fell under the bound: said once
    // while the person types on, not at every key.
    bool toldTooLong_ = false;
};

} // namespace pellak
