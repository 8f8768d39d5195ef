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
    std::shared_ptr<kit::Label> tipsLable;
    std::shared_ptr<kit::Button> addButton;
    std::shared_ptr<PhotoChooseTool> photoTool;
    std::vector<std::shared_ptr<kit::Image>> upLoadViewList;
    std::vector<std::shared_ptr<kit::View>> tempBtnArray;
    std::shared_ptr<CheekPicDetailVC> imageViewController;

    ~PublicOrderCon() override;
    void viewDidLoad() override;
    void bsBackAction() override;
    void clickAdd();
    void reloadImageScrollV();
    void checkBigPic(std::size_t index);
    void done();
    void clickedButtonAtIndex(kit::ActionSheet& sheet, long buttonIndex) override;

private:
    void send(const std::vector<std::shared_ptr<QiNiuImageVO>>* images);
    void addPhotos(const std::optional<std::vector<std::shared_ptr<kit::Image>>>& photos);
    bool sending_ = false;
};

} // namespace pellak
