#pragma once
// "详情": one circle post in its row, the likers line, the comment bar "评论(%@)" and the comments,
// 20 a page, newest first, through the paged-list engine (each page after the last comment's
// time; a page overtaken by a newer one is dropped). The input bar at the bottom writes a comment, or a reply
// to the comment tapped. The bar holds collect and share. Opened with the listed post record (from the feed
// or my circle), or by id (a comment notice, the click router), when the post is loaded first.
//
// A comment shows at once and is taken back when the server refuses it. Deleting one's own post
// goes at once and changes nothing until the server accepts. Liking and collecting change the
// shared record, so every list that shows the post follows. A share offers the post's first
// picture once it has arrived (fetched in the background, http(s) only, bounded in size), else
// the app's icon.

#include "base/BSViewController.h"
#include "circle/CircleListCell.h"
#include "kit/ui/RefreshTableView.h"
#include "widgets/CircleMessageCell.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class BarButtonItem;
class Image;
} // namespace kit

namespace pellak {

class PagedList;
struct CircleListVO;
struct CommentVO;

class CircleDetailViewController : public BSViewController,
                                   public kit::TableViewDataSource,
                                   public kit::TableViewDelegate,
                                   public kit::RefreshTableViewDelegate,
                                   public CircleListCellDelegate,
                                   public CircleMessageCellDelegate {
public:
    static constexpr int kPageSize = 20;
    static constexpr const char* kLoadFailed = "加载失败";
    static constexpr const char* kDetailFailed = "加载失败，请检查你的网络是否连接正常";
    static constexpr const char* kSendFailed = "发表评论失败，请稍后再试";
    // The share hub's response code of a share that went through.
    static constexpr int kShareSucceeded = 200;
    static constexpr const char* kDeleted = "删除成功";
    static constexpr const char* kSomeone = "某同学";

    std::shared_ptr<CircleListVO> currentVO;
    std::optional<std::string> currentCircleID;
    std::vector<std::shared_ptr<CommentVO>> commentArray;
    std::shared_ptr<CommentVO> needRelplayComment;
    // The picture offered with a share once it has arrived; the app's icon until then.
    std::shared_ptr<kit::Image> shareImage;
    std::shared_ptr<kit::RefreshTableView> aTableV;

    ~CircleDetailViewController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void loadPost();
    void loadComments();
    void buildBarButtons();
    void collect();
    void share();
    // Looks for the share picture: the post's first picture, or (a post without a picture list)
    // the picture the server names.
    void findSharePicture();
    void clickThumbList();

    void donClick(const std::string& text, bool isReply) override;
    std::optional<bool> customKeyBordCanEidit() override;

    void clickLikeButton(const std::shared_ptr<CircleListVO>& post) override;
    void clickHeadButton(const std::shared_ptr<CircleListVO>& post) override;
    void clickDeleteButton(const std::shared_ptr<CircleListVO>& post) override;
    void clickCommentHeadButton(std::int32_t index) override;

    std::size_t numberOfSectionsInTableView(kit::TableView&) override { return 2; }
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(kit::TableView&, std::size_t section) override;
    std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView&, std::size_t section) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void pullingTableViewDidStartRefreshing(kit::RefreshTableView&) override;
    void pullingTableViewDidStartLoading(kit::RefreshTableView&) override;

private:
    bool ownPost() const;
    void makeCommentList();
    // The comments shown, again from the engine's rows; clearComments empties both.
    void syncComments();
    void clearComments();
    std::shared_ptr<PagedList> comments_;
    bool inputShown_ = false;
    bool loadingComments_ = false;
    std::uint64_t postGeneration_ = 0;
};

} // namespace pellak
