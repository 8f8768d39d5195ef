#pragma once
// My circle: the signed-in user's posts ("我的发布"), the posts they commented on ("我的评论") and
// the posts they collected ("我的收藏"), each 30 at a time after the last post's id, through the
// paged-list engine (a reply for a tab no longer shown is dropped by its guard). A row opens the
// post's detail. Deleting one's own post asks first; a row leaves a list only when the server
// accepted the delete or the dropped collection.
//
// CommentCell (layout 1): a post the user commented on: the user's own head, name, comment and
// its time, over an inset with the post's first picture (else its author's head), author and text.

#include "base/BSViewController.h"
#include "circle/CircleListCell.h"
#include "kit/ui/RefreshTableView.h"
#include "kit/ui/TableViewCell.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
class BarButtonItem;
} // namespace kit

namespace pellak {

struct CircleListVO;
class PagedList;

class CommentCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "CommentCell1";
    static constexpr const char* kSomeone = "某同学";

    explicit CommentCell(kit::TableViewCellStyle style = kit::TableViewCellStyle::Default,
                         const std::string& identifier = kIdentifier);
    void didCreate() override;
    void layoutSubviews() override;

    static double caculateTextHeigh(const std::string& text, double maxWidth);
    static double caculateCellHeight1(CircleListVO& post, bool showDetail);
    void setCellWithVO1(const std::shared_ptr<CircleListVO>& post, bool showDetail);

    std::shared_ptr<CircleListVO> currentVO1;
    std::shared_ptr<kit::View> backView1;
    std::shared_ptr<kit::ImageView> headerButton1;
    std::shared_ptr<kit::Label> nameButton1;
    std::shared_ptr<kit::ImageView> sexImage1;
    std::shared_ptr<kit::Label> timeLable1;
    std::shared_ptr<kit::Label> contentLable1;
    std::shared_ptr<kit::View> activeView1;
    std::shared_ptr<kit::ImageView> activeHeaderImage1;
    std::shared_ptr<kit::Label> activeNameLable1;
    std::shared_ptr<kit::Label> activeContentLable1;
};

class CollectController : public BSViewController,
                          public kit::TableViewDataSource,
                          public kit::TableViewDelegate,
                          public kit::RefreshTableViewDelegate,
                          public CircleListCellDelegate {
public:
    static constexpr int kPageSize = 30;
    static constexpr const char* kEmpty = "没有了哦";
    static constexpr const char* kDeleted = "删除成功";
    static constexpr const char* kDeleteQuestion = "确定要删除这条校园圈吗？";

    // 0 我的评论, 1 我的收藏, 2 我的发布.
    int currentType = 2;
    bool isShowTabBar = false;
    std::shared_ptr<kit::RefreshTableView> aTableV;
    std::vector<std::shared_ptr<CircleListVO>> currentArry;
    std::shared_ptr<PagedList> list;

    ~CollectController() override;
    void viewDidLoad() override;
    void showTab(int type);
    void downMessagList();
    void refreshDataLy();
    void showNoThingMessage();

    void clickHeadButton(const std::shared_ptr<CircleListVO>& post) override;
    void clickDeleteButton(const std::shared_ptr<CircleListVO>& post) override;
    void clickCollectButton(const std::shared_ptr<CircleListVO>& post) override;

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override { return currentArry.size(); }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                         const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void pullingTableViewDidStartRefreshing(kit::RefreshTableView&) override;
    void pullingTableViewDidStartLoading(kit::RefreshTableView&) override;

private:
    void rebuildRows();
    void removePost(const std::shared_ptr<CircleListVO>& post);
    std::shared_ptr<kit::Button> titleButton_;
    std::shared_ptr<kit::BarButtonItem> leftPublic_;
    std::shared_ptr<kit::BarButtonItem> rightItem_;
};

} // namespace pellak
