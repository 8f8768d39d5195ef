#pragma once
// MarketDetailCon: one good of the market, titled "宝贝详情": its photos, name, view count and
// price with the collect button, the seller with call and message buttons, the description, and
// the comments with paging, replies and the comment input bar. The seller of a good on sale gets
// a menu to edit it, take it off sale or mark it sold.

#include "base/BSViewController.h"
#include "board/MarketLists.h"
#include "kit/ui/RefreshTableView.h"
#include "widgets/CircleMessageCell.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

struct CommentVO;
struct MarketDatailEntity;

// What a detail screen asks of the screen that opened a comment composer for it.
class UpdateFindLostDetailDelegate {
public:
    virtual ~UpdateFindLostDetailDelegate() = default;
    virtual void updateTable(const kit::Value&) {}
};

class MarketDetailCon : public BSViewController,
                        public kit::TableViewDataSource,
                        public kit::TableViewDelegate,
                        public kit::RefreshTableViewDelegate,
                        public CircleMessageCellDelegate,
                        public UpdateFindLostDetailDelegate {
public:
    static constexpr const char* kTitle = "宝贝详情";
    static constexpr long kPageRowNo = 10;

    std::string idNumber;
    std::shared_ptr<MarketFilterMaps> datasDic;
    std::vector<std::string> datasType;
    std::function<void()> TapBackBlock;
    std::function<void(const std::shared_ptr<MarketDatailEntity>&)> TapBackBlock2;
    std::function<void()> TapBackBlock3;

    std::shared_ptr<MarketDatailEntity> findLostDatailEntity;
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

    void initData();
    void initFoundLostDetail();
    void initCommend(const std::optional<std::string>& cursor);
    void loadMoreData();
    void collectionButtonClick();
    void rightConfig();
    void changeStatus(long index);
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
    std::shared_ptr<kit::TableViewCell> summaryCell(kit::TableView& table, std::size_t row);
    std::shared_ptr<kit::TableViewCell> plainCell(kit::TableView& table, const std::string& identifier);
    void installMenuButton();
    std::uint64_t loadGeneration_ = 0;
    bool moreScheduled_ = false;
    std::shared_ptr<kit::View> carousel_;
};

} // namespace pellak
