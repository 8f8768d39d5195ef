#pragma once
// MarketPublicCon: the form that puts a good on the market or edits one of the user's own goods:
// category, title (20 characters), price (a whole number up to 99999999), phone number, a detail
// of 10 to 100 characters and one to five photos, each uploaded as soon as it is chosen, one
// after the other. "发布" (or "保存" when editing) checks the form and sends it with the ids of
// the uploaded photos.

#include "base/BSViewController.h"
#include "board/MarketLists.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "widgets/PWMainView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
class ScrollView;
} // namespace kit

namespace pellak {

class PhotoChooseTool;
class YYPlaceholderTextView;
struct MarketDatailEntity;

// The price as sent: digits without leading zeros ("007" is 7, "0" stays 0), nothing for none.
std::optional<std::string> normalisedPrice(const std::string& typed);
// The first refusal of a price as typed, nothing when it passes (an empty price passes).
std::optional<std::string> priceRefusal(const std::string& typed);

class MarketPublicCon : public BSViewController,
                        public kit::TextFieldDelegate,
                        public kit::TextViewDelegate,
                        public kit::ActionSheetDelegate,
                        public UploadUpdateTableDelegate {
public:
    static constexpr std::size_t kTitleLimit = 20;
    static constexpr std::size_t kDetailLimit = 100;
    static constexpr std::size_t kMaxPhotos = 5;
    static constexpr int kTileTagBase = 101010;

    std::shared_ptr<MarketDatailEntity> entity;
    std::string titleText;
    std::weak_ptr<MarketMainCon> del;
    std::shared_ptr<MarketFilterMaps> datas;
    std::function<void()> TapBackBlock;
    void setMyDatasType(const std::vector<std::string>& names);
    const std::vector<std::string>& datasType() const { return datasType_; }

    // The inputs (tags 1 to 5) and the photo tiles.
    std::shared_ptr<kit::TextField> titltTextField;
    std::shared_ptr<kit::TextField> phoneTextField;
    std::shared_ptr<kit::TextField> timeTextField;
    std::shared_ptr<kit::TextField> placeTextField;
    std::shared_ptr<YYPlaceholderTextView> mainBodyTextView;
    std::shared_ptr<kit::Label> surplusLabel;
    std::shared_ptr<kit::Button> uploadImagButton;
    std::vector<std::shared_ptr<PWMainView>> upLoadViewList;
    // How new tiles send their pictures (the HTTP layer unless set).
    PWMainView::Uploader tileUploader;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void selectImag();
    void addPictures(const std::vector<kit::ImagePtr>& pictures);
    void showMaxImage(long index);
    void removeTile(const std::shared_ptr<PWMainView>& tile);
    void submit();
    void leaveForm();
    // Lays the tiles out and starts the next upload when none runs.
    void layoutTiles();

    void uploadUpdateTable() override;
    bool shouldChangeCharactersInRange(kit::TextField& field, kit::Range range,
                                       const std::string& replacement) override;
    bool textFieldShouldReturn(kit::TextField&) override;
    bool textFieldShouldBeginEditing(kit::TextField& field) override;
    bool shouldChangeTextInRange(kit::TextView& view, kit::Range range,
                                 const std::string& replacement) override;
    void textViewDidChange(kit::TextView& view) override;
    void clickedButtonAtIndex(kit::ActionSheet& sheet, long buttonIndex) override;

private:
    void buildForm();
    bool validate();
    void chooseCategory();
    void watchUploads();
    std::vector<std::string> datasType_;
    std::shared_ptr<kit::ScrollView> form_;
    std::shared_ptr<PhotoChooseTool> photoTool_;
    std::shared_ptr<kit::ActionSheet> sourceSheet_;
    std::shared_ptr<kit::ActionSheet> categorySheet_;
    std::shared_ptr<kit::ActionSheet> tileSheet_;
    std::weak_ptr<PWMainView> tileInQuestion_;
    bool watching_ = false;
    bool sending_ = false;
};

} // namespace pellak
