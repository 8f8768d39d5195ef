#pragma once
// "评论与回复": the comments on the user's posts and items and the replies to the user's comments,
// from the server in pages of 30 (pull down reloads, pull up loads the next page). A row opens its
// item, its sender's page, or a reply, which goes to the comment route of the row's own module.
// A page that arrives marks the stored comment notices seen.

#include "base/BSViewController.h"
#include "kit/ui/RefreshTableView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
} // namespace kit

namespace pellak {

struct PushMessageVO;

class CommentNoticeCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "CommentCell2";
    CommentNoticeCell();
    void didCreate() override;
    void layoutSubviews() override;
    void setCellWithVO2(const std::shared_ptr<PushMessageVO>& notice);
    static double caculateCellHeight2(const std::shared_ptr<PushMessageVO>& notice, double width);

    std::shared_ptr<kit::ImageView> headImage;
    std::shared_ptr<kit::Label> nameLabel;
    std::shared_ptr<kit::Label> timeLabel;
    std::shared_ptr<kit::Label> textLabel2;
    std::shared_ptr<kit::Label> itemLabel;
    std::shared_ptr<kit::Button> huifuButton1;
    std::function<void()> onReply;
    std::function<void()> onHead;
};

class CommentController : public BSViewController,
                          public kit::TableViewDataSource,
                          public kit::TableViewDelegate,
                          public kit::RefreshTableViewDelegate {
public:
    static constexpr int kPageSize = 30;
    static constexpr const char* kReplied = "回复成功";
    static constexpr const char* kReplyFailed = "回复失败";

    std::vector<std::shared_ptr<PushMessageVO>> currentArray;
    std::shared_ptr<PushMessageVO> pushVO;
    std::shared_ptr<kit::RefreshTableView> tableView;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void loadFirstPage();
    void loadNextPage();
    void clickHuiFuButton(const std::shared_ptr<PushMessageVO>& notice);
    void clickMyCommentHeadButton2(const std::shared_ptr<PushMessageVO>& notice);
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
    void endLoading();
    bool loading_ = false;
};

} // namespace pellak
