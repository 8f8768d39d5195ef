#pragma once
// My circle: the signed-in user's posts ("我的发布"), the posts they commented on ("我的评论") and
// the posts they collected ("我的收藏"), each 30 at a time after the last post's id, through the
// paged-list engine (a reply for a tab no longer shown is dropped by its guard). A row opens the
// post's detail. Deleting one's own post goes at once; a row leaves 我的发布 when the server
// accepted the delete, and 我的收藏 as soon as the collection is dropped. Every first page brings
// new records: a post seen in another tab carries that tab's fields (我的评论 its comment).
//
#include "base/BSViewController.h"
#include "circle/CircleListCell.h"
#include "circle/CommentCell.h"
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

class CollectController : public BSViewController,
                          public kit::TableViewDataSource,
                          public kit::TableViewDelegate,
                          public kit::RefreshTableViewDelegate,
                          public CircleListCellDelegate,
                          public CommentCellDelegate {
public:
    static constexpr int kPageSize = 30;
    static constexpr const char* kEmpty = "没有了哦";
    static constexpr const char* kLoadFailed = "加载数据失败";
    static constexpr const char* kDeleted = "删除成功";

    // 0 我的评论, 1 我的收藏, 2 我的发布.
    int currentType = 2;
    bool isShowTabBar = false;
    std::shared_ptr<kit::RefreshTableView> aTableV;
    std::vector<std::shared_ptr<CircleListVO>> currentArry;
    std::shared_ptr<PagedList> list;

    ~CollectController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void showTab(int type);
    void downMessagList();
    void refreshDataLy();
    void showNoThingMessage();

    void clickHeadButton(const std::shared_ptr<CircleListVO>& post) override;
    void clickDeleteButton(const std::shared_ptr<CircleListVO>& post) override;
    void clickCollectButton(const std::shared_ptr<CircleListVO>& post) override;
    void clickDeleteButtonComment(const std::shared_ptr<CircleListVO>& post) override;
    void clickMyCommentHeadButton(const std::shared_ptr<CircleListVO>& post) override;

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
    // Whether the rows on display came with a first page (fresh records) or a next page.
    bool firstPage_ = true;
};

} // namespace pellak
