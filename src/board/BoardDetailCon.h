#pragma once
// What the market's good detail and the lost-and-found notice detail share, over their record
// (`Entity`: MarketDatailEntity or FindLostDatailEntity). One table: the summary rows of the
// screen (section 0), the description (1), the comment count and the comments (2), and while
// comments remain a loading row (3). The record shown so far stays until a new one arrives. The
// comments come ten at a time from the comment service of the board's module through the
// paged-list engine, older ones (after the last comment's time) when the loading row shows; a
// failed page shows the failed row with a retry, and a page overtaken by a newer one is dropped. A new
// comment shows at once and goes again, by identity, when the server refuses it. The summary's collect
// button, the call (only after the user agreed to the number) and message buttons, the photo carousel with
// its full-screen viewer and the way back with its reports to the opening list work alike.

#include "base/BSViewController.h"
#include "kit/ui/RefreshTableView.h"
#include "widgets/CircleMessageCell.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class BannerView;
class Button;
} // namespace kit

namespace pellak {

class FindLostDetailCell;
class PagedList;
struct CommentVO;
struct FindLostDatailEntity;
struct MarketDatailEntity;

// What a detail screen asks of the screen that opened a comment composer for it.
class UpdateFindLostDetailDelegate {
public:
    virtual ~UpdateFindLostDetailDelegate() = default;
    virtual void updateTable(const kit::Value&) {}
};

template <class Entity>
class BoardDetailCon : public BSViewController,
                       public kit::TableViewDataSource,
                       public kit::TableViewDelegate,
                       public kit::RefreshTableViewDelegate,
                       public CircleMessageCellDelegate,
                       public UpdateFindLostDetailDelegate {
public:
    static constexpr long kPageRowNo = 10;

    std::string idNumber;
    std::function<void()> TapBackBlock;
    std::function<void(const std::shared_ptr<Entity>&)> TapBackBlock2;
    std::function<void()> TapBackBlock3;

    std::shared_ptr<Entity> findLostDatailEntity;
    std::vector<std::shared_ptr<CommentVO>> commendList;
    bool commentsLoaded = false;
    bool commentsAtEnd = false;
    bool isUpdateDetail = false;
    std::shared_ptr<CommentVO> needRelplayComment;
    std::shared_ptr<kit::RefreshTableView> table;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void bsBackAction() override;

    // Asks for the record; the one shown stays until the answer replaces it.
    virtual void initFoundLostDetail() = 0;
    // The first page of the comments; loadMoreData the next, after the last comment shown.
    void initCommend();
    void loadMoreData();
    void collectionButtonClick();
    virtual void rightConfig() = 0;
    void callPhone();
    void sendMessageClick();
    void leftButtonClick();
    void showMaxImage(long index);
    // The photo carousel of the record on display; none without photos.
    std::shared_ptr<kit::BannerView> photoCarousel();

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

protected:
    // What the screen decides.
    virtual const char* screenTitle() const = 0;
    // The board's module of the comment and collection services (0 notices, 1 goods).
    virtual std::int64_t boardModule() const = 0;
    virtual const char* descriptionTitle() const = 0;
    // Section 0: the summary rows, their heights and cells; the row that holds the collect button.
    virtual std::size_t summaryRows() const = 0;
    virtual double summaryHeight(std::size_t row) = 0;
    virtual std::shared_ptr<kit::TableViewCell> summaryCell(kit::TableView& table, std::size_t row) = 0;
    virtual std::size_t collectRow() const = 0;
    // Whether the owner's menu is offered for the record on display.
    virtual bool offersMenu() const = 0;
    // Whether the user may call the number now (a screen may ask for more and say so).
    virtual bool mayCall() { return true; }
    // The record arrived (first or again); before the comments are asked for.
    virtual void recordShown() {}
    // The first comment page failed before any arrived.
    virtual void firstCommentsFailed() {}
    // A tap on the failed row: what to ask again.
    virtual void retryAfterFailure();
    // Leaving: whether the opening list was told to drop the record; before the record goes back.
    virtual bool reportedRemoval() { return false; }
    virtual void prepareForCaller() {}

    // The answer to initFoundLostDetail, for the request of the generation it was sent in.
    std::uint64_t nextGeneration() { return ++loadGeneration_; }
    void recordArrived(std::uint64_t generation, const std::shared_ptr<Entity>& record);
    void recordFailed(std::uint64_t generation);
    void installMenuButton();
    void reloadSummary();
    // A white row of that variant of the detail rows.
    std::shared_ptr<FindLostDetailCell> variantCell(int index) const;
    // The row of the call and message buttons.
    std::shared_ptr<kit::TableViewCell> actionsCell();
    // The collect button of the summary, showing whether the record is collected.
    std::shared_ptr<kit::Button> collectButton(const kit::Rect& frame);

private:
    void makeCommentList();
    // The comments shown, again from the engine's rows.
    void syncComments();
    std::shared_ptr<PagedList> commentList_;
    std::uint64_t loadGeneration_ = 0;
    bool moreScheduled_ = false;
    std::shared_ptr<kit::BannerView> carousel_;
    const Entity* carouselRecord_ = nullptr;
};

extern template class BoardDetailCon<MarketDatailEntity>;
extern template class BoardDetailCon<FindLostDatailEntity>;

} // namespace pellak
