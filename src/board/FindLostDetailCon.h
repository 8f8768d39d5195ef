#pragma once
// FindLostDetailCon: one notice of the lost-and-found board, titled "失物招领": its photos (when
// it has any), a summary with the kind badge, title, times and place and the collect button, the
// publisher with the publisher's organisation, call and message buttons, the description, and the
// comments with paging, replies and the comment input bar. While the notice is open its publisher
// gets a menu to edit it or to mark it returned.

#include "base/BSViewController.h"
#include "board/MarketDetailCon.h"
#include "kit/ui/RefreshTableView.h"
#include "widgets/CircleMessageCell.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

struct CommentVO;
struct FindLostDatailEntity;

class FindLostDetailCon : public BSViewController,
                          public kit::TableViewDataSource,
                          public kit::TableViewDelegate,
                          public kit::RefreshTableViewDelegate,
                          public CircleMessageCellDelegate,
                          public UpdateFindLostDetailDelegate {
public:
    static constexpr const char* kTitle = "失物招领";
    static constexpr long kPageRowNo = 10;

    std::string idNumber;
    std::function<void()> TapBackBlock;
    std::function<void(const std::shared_ptr<FindLostDatailEntity>&)> TapBackBlock2;
    std::function<void()> TapBackBlock3;
    std::function<void()> TapBackBlock4;

    std::shared_ptr<FindLostDatailEntity> findLostDatailEntity;
    std::vector<std::shared_ptr<CommentVO>> commendList;
    bool commentsLoaded = false;
    bool commentsAtEnd = false;
    bool isUpdateDetail = false;
    std::shared_ptr<CommentVO> needRelplayComment;
    std::shared_ptr<kit::RefreshTableView> table;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void bsBackAction() override;
    // The navigation bar's back arrow leaves through leftButtonClick, callbacks included.
    bool respondsToAction(const std::string& action) const override;
    void performAction(const std::string& action, const std::shared_ptr<kit::Object>& sender) override;

    void initFoundLostDetail();
    void initCommend(const std::optional<std::string>& cursor);
    void loadMoreData();
    void collectionButtonClick();
    void rightConfig();
    void markReturned();
    void callPhone();
    void sendMessageClick();
    void leftButtonClick();
    void showMaxImage(long index);

    void donClick(const std::string& text, bool isReply) override;
    std::optional<bool> customKeyBordCanEidit() override;
    void clickCommentHeadButton(std::int32_t index) override;

    std::size_t numberOfSectionsInTableView(kit::TableView&) override;
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(kit::TableView&, std::size_t section) override;
    std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView&, std::size_t section) override;
    void willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                         const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

private:
    bool hasPhotos() const;
    std::shared_ptr<kit::TableViewCell> topCell(std::size_t row);
    void installMenuButton();
    void reloadSummary();
    std::uint64_t loadGeneration_ = 0;
    bool moreScheduled_ = false;
};

} // namespace pellak
