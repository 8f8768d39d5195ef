#pragma once
// Publishing a circle post to one group: a text (the group's guide as its hint) and up to nine
// pictures, the latest choice first. Publishing checks the group's picture rule and that there is
// something to post, has the server screen the text, uploads the pictures one after another and
// adds the post; the feed refreshes on "AddNewCircleSuccessNotify". Every ending hides the
// progress indicator; a failure keeps the text and the pictures.

#include "base/BSViewController.h"

#include <memory>
#include <vector>

namespace kit {
class Button;
class Image;
class Label;
class ScrollView;
} // namespace kit

namespace pellak {

struct CircleGroupVO;
struct QiNiuImageVO;
class CheekPicDetailVC;
class YYPlaceholderTextView;

class CreateNewCircleViewController : public BSViewController {
public:
    static constexpr std::size_t kMaxPictures = 9;
    static constexpr const char* kNeedPicture = "没有图片啊！说好的真相呢？";
    static constexpr const char* kNothing = "无图无内容";
    static constexpr const char* kTooMany = "最多上传九张图片哦";
    static constexpr const char* kUploadFailed = "图片上传失败！";
    static constexpr const char* kFailed = "发布失败！";
    static constexpr const char* kDone = "发布成功！";

    std::shared_ptr<CircleGroupVO> groupVO;
    std::vector<std::shared_ptr<kit::Image>> picArray;
    std::shared_ptr<CheekPicDetailVC> imageViewController;
    std::shared_ptr<kit::Label> tagLabl;
    std::shared_ptr<YYPlaceholderTextView> contentTextV;
    std::shared_ptr<kit::ScrollView> picScrollView;
    std::shared_ptr<kit::Button> takePicButton;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void clickCancel();
    void clickFabu();
    void clickPhoto();
    void reloadImageScrollV();
    void checkBigPic(std::size_t index);
    void dealFabu();
    void fabuContent(bool hasPictures, const std::vector<std::shared_ptr<QiNiuImageVO>>& infos);

private:
    int uploadRule() const;
    bool publishing_ = false;
};

} // namespace pellak
