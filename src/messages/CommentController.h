#pragma once
// "评论与回复": the comments on the user's posts and items and the replies to the user's comments,
// from the server in pages of 30 (pull down reloads, pull up loads the next page). A row opens its
// item, its sender's page, or a reply, which goes to the comment route of the row's own module.
// Each row is the circle's comment cell in its notice layout. A page that arrives marks the
// stored comment notices seen; the unread counter is the message centre's to recount. The pages
// come through the paged-list engine, each after the last notice shown; a first page that fails
// with none shown says so over the screen, and a tap on it asks again.

#include "base/BSViewController.h"
#include "circle/CommentCell.h"
#include "kit/ui/RefreshTableView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pellak {

class PagedList;
struct PushMessageVO;

class CommentController : public BSViewController,
                          public kit::TableViewDataSource,
                          public kit::TableViewDelegate,
                          public kit::RefreshTableViewDelegate,
                          public CommentCellDelegate {
public:
    static constexpr int kPageSize = 30;
    static constexpr const char* kReplied = "回复成功";
    static constexpr const char* kReplyFailed = "回复失败";
    static constexpr const char* kLoadFailed = "加载数据失败";

    std::vector<std::shared_ptr<PushMessageVO>> currentArray;
    std::shared_ptr<PushMessageVO> pushVO;
    std::shared_ptr<kit::RefreshTableView> tableView;
    const std::shared_ptr<PagedList>& list() const { return list_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void loadFirstPage();
    void loadNextPage();
    void clickHuiFuButton(const std::shared_ptr<PushMessageVO>& notice) override;
    void clickMyCommentHeadButton2(const std::shared_ptr<PushMessageVO>& notice) override;
    void donClick(const std::string& text, bool isReply) override;
    void customKeyBordTapClick() override;

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override { return currentArray.size(); }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void pullingTableViewDidStartRefreshing(kit::RefreshTableView&) override;
    void pullingTableViewDidStartLoading(kit::RefreshTableView&) override;

private:
    void makeList();
    // The notices on screen, again from the engine's rows.
    void syncNotices();
    std::shared_ptr<PagedList> list_;
};

} // namespace pellak
