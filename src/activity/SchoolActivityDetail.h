#pragma once
// The REST server's activity module, one activity: its detail with joining, collecting, the
// participants row and the comments, ten a page through the paged-list engine, each page after
// the last comment's time (SchoolActivityDatailCon); its participants' whole list is
// UserColunmController. Leaving the detail tells the list that opened it what changed.

#include "activity/SchoolActivityLists.h"
#include "base/BSViewController.h"
#include "kit/ui/Button.h"
#include "kit/ui/RefreshTableView.h"
#include "widgets/CircleMessageCell.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

class PagedList;
struct CommentVO;
struct SchoolActivityEntity;
struct UserInfoEntity;
class CheekPicDetailVC;
class RightView;

// A head in the participants row, carrying its participant.
class UserButton : public kit::Button {
public:
    using kit::Button::Button;
    std::shared_ptr<UserInfoEntity> userInfo;
};

class SchoolActivityDatailCon : public BSViewController,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate,
                                public kit::RefreshTableViewDelegate,
                                public CircleMessageCellDelegate {
public:
    static constexpr const char* kCollectFailed = "收藏失败";
    static constexpr const char* kUncollectFailed = "取消收藏失败";
    static constexpr const char* kJoinFailed = "参加失败";
    static constexpr const char* kLeaveFailed = "取消参加失败";
    static constexpr int kCommentPage = 10;
    static constexpr int kHeadTag = 12121212;
    static constexpr int kMoreHeadsTag = 12121217;
    static constexpr int kPictureTag = 1231231;

    // Set by the opener.
    std::string idNumber;
    std::optional<ActivityFilters> datas;
    std::shared_ptr<SchoolActivityEntity> schoolActivityEntityList;
    std::function<void()> TapBackBlock;
    std::function<void(const std::shared_ptr<SchoolActivityEntity>&)> TapBackBlock2;
    std::function<void()> TapBackBlock3;
    std::function<void()> TapBackBlock4;
    bool isFinish = false;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void bsBackAction() override { leftButtonClick(); }

    void initActivityDetail();
    // The first page of the comments; loadMoreComments the next, after the last comment shown.
    void initCommend();
    void loadMoreComments();
    void leftButtonClick();
    void rightConfig();
    void collectionButtonClick();
    void joinButtonClick();
    void showMorePeople();
    void showMaxImage();
    void donClick(const std::string& text, bool isReply) override;
    std::optional<bool> customKeyBordCanEidit() override;
    void clickCommentHeadButton(std::int32_t index) override;

    std::size_t numberOfSectionsInTableView(kit::TableView&) override;
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(kit::TableView&, std::size_t section) override;
    void willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                         const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void scrollViewDidScroll(kit::ScrollView&) override;
    void pullingTableViewDidStartLoading(kit::RefreshTableView&) override;

    std::shared_ptr<kit::RefreshTableView> table;
    std::shared_ptr<SchoolActivityEntity> schoolActivityEntiy;
    std::optional<std::vector<std::shared_ptr<CommentVO>>> commendList;
    std::shared_ptr<CommentVO> needRelplayComment;
    std::shared_ptr<CheekPicDetailVC> imageViewController;
    std::shared_ptr<RightView> moreView;
    bool isUpdateDetail = false;
    // The comment list reached its end (for the screen's whole life).
    bool commentsEnded = false;

private:
    std::shared_ptr<kit::TableViewCell> headCell(kit::TableView& tableView);
    std::shared_ptr<kit::TableViewCell> publisherCell(kit::TableView& tableView);
    std::shared_ptr<kit::TableViewCell> infoCell(kit::TableView& tableView);
    std::shared_ptr<kit::TableViewCell> descriptionCell(kit::TableView& tableView);
    std::shared_ptr<kit::TableViewCell> countCell(kit::TableView& tableView);
    std::shared_ptr<kit::TableViewCell> joinCell(kit::TableView& tableView);
    std::shared_ptr<kit::TableViewCell> participantsCell(kit::TableView& tableView);
    void reloadSection(std::size_t section);
    void makeCommentList();
    // The comments shown, again from the engine's rows.
    void syncComments();
    std::shared_ptr<PagedList> comments_;
    bool loadMorePending_ = false;
};

} // namespace pellak
