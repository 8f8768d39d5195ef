#pragma once
// "我要晒单": shows a bought or won order in the campus circle: a few words under the hint
// "获奖感言" and up to five photos, sent to the buy server with the order's goods id and circle id.
// The page bridge opens it from the order pages (only pages the app trusts may). Leaving with
// something entered asks first; a failure keeps what was entered.

#include "base/BSViewController.h"
#include "kit/ui/ActionSheet.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class Image;
class Label;
} // namespace kit

namespace pellak {

class CheekPicDetailVC;
class PhotoChooseTool;
class YYPlaceholderTextView;
struct QiNiuImageVO;

class PublicOrderCon : public BSViewController, public kit::ActionSheetDelegate {
public:
    static constexpr std::size_t kMaxPhotos = 5;
    static constexpr const char* kUploadFailed = "图片上传失败！";

    std::optional<std::string> goodsId;
    std::optional<std::string> circleId;
    std::optional<std::string> url;
    std::shared_ptr<YYPlaceholderTextView> mainBodyTextView;
    std::shared_ptr<kit::View> backMainView;
    std::shared_ptr<kit::View> backLineView;
    std::shared_ptr<kit::Label> tipsLable;
    std::shared_ptr<kit::Button> addButton;
    std::shared_ptr<PhotoChooseTool> photoTool;
    std::vector<std::shared_ptr<kit::Image>> upLoadViewList;
    std::vector<std::shared_ptr<kit::View>> tempBtnArray;
    std::shared_ptr<CheekPicDetailVC> imageViewController;
    // The photos that have a tile; where the next tile (or the add button) goes and the side of
    // the square tiles; the panel's height, which starts at 0.6 of the screen's and grows with the
    // rows of tiles.
    std::size_t selectIndex = 0;
    double uploadImageButtonX = 0;
    double uploadImageButtonY = 0;
    double btnWidth = 0;
    double tempH = 0;

    ~PublicOrderCon() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void bsBackAction() override;
    void clickAdd();
    // The first layout of the photo area: the add button first under the hint, the tiles' side
    // the room left in the panel below it.
    void updateUI();
    // Tiles for the photos that have none, row after row; the panel grows to hold the add button.
    void addUpLoadViewOnBackView();
    void reloadImageScrollV();
    void checkBigPic(std::size_t index);
    void done();
    void clickedButtonAtIndex(kit::ActionSheet& sheet, long buttonIndex) override;

private:
    void layoutPanel();
    void updateAddBtnFrame();
    void send(const std::vector<std::shared_ptr<QiNiuImageVO>>* images);
    void addPhotos(const std::optional<std::vector<std::shared_ptr<kit::Image>>>& photos);
    bool sending_ = false;
};

} // namespace pellak
