#pragma once
// kit::RefreshTableView: the pull-to-refresh table the app's lists use. Above the first row sits
// a header, below the content end a footer, each 60 points high.
//
// Header (pull down to refresh): while the finger drags the content more than 60 points down
// past its top resting place the header reads "松开立即刷新" (Pulling), otherwise "下拉可以刷新"
// (Idle). Released while Pulling, it refreshes: "正在刷新数据中..." (Refreshing), the top inset grows
// by 60 points so the header stays in sight, and the pulling delegate
// (pullingTableViewDidStartRefreshing) and refreshingBlock run. beginRefreshing starts the same in
// code (scrolling the header into sight).
//
// Footer (pull up to load more): while the finger drags the content more than 60 points up past
// its end (the bottom resting place; the top one when the content is shorter than the table) it
// reads "松开立即加载更多数据" (Pulling), otherwise "上拉可以加载更多数据" (Idle). Released while
// Pulling, it loads: "正在加载更多的数据..." (Refreshing), the bottom inset grows by 60 points, and
// pullingTableViewDidStartLoading and loadMoreBlock run. noticeNoMoreData puts it at the end of the
// list ("已经全部加载完毕", NoMoreData, also ending a running load): pulling up then does nothing
// until resetNoMoreData. A refresh does not clear the end of the list.
//
// The desktop's wheel and touchpad (a drag by a finger of the wheel's, ScrollView::isWheelDragging)
// have no finger to let go, and a slow turn is a gesture of its own that hardly moves the content:
// they start what they start as they turn, never Pulling. Turned towards the end, the content
// reaching its end (the bottom resting place) loads: once a gesture for that end, again in the
// same gesture only once the rows have grown. Turned up, the content pulled more than 60 points
// past its top refreshes, at most once a gesture, and only in a gesture begun with the content at
// rest (not pulled down, no header in sight) and nothing running: the turns that go on over a
// refresh or its settling back start nothing. Neither starts while the other runs.
//
// endRefreshing ends both; endHeaderRefreshing / endFooterRefreshing end one: the state goes back
// to Idle (NoMoreData stays) and the inset back, the content settling into place. While one of the
// two runs the other does not start.
//
// headerHidden / footerHidden hide the view and switch its pulling off (a refresh begun in code
// still runs, without showing the header).
//
// The table follows its own scrolling; owners that forward their scroll view delegate calls
// (tableViewDidScroll, tableViewDidEndDragging) change nothing by doing so.

#include "kit/ui/TableView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {

class Label;
class RefreshTableView;

enum class RefreshState { Idle, Pulling, Refreshing, NoMoreData };

// The pulling delegate. Both members are optional.
class RefreshTableViewDelegate {
public:
    virtual ~RefreshTableViewDelegate() = default;
    // The user pulled down and let go (or beginRefreshing was called).
    virtual void pullingTableViewDidStartRefreshing(RefreshTableView&) {}
    // The user pulled up past the end and let go.
    virtual void pullingTableViewDidStartLoading(RefreshTableView&) {}
};

// The texts the header and footer show.
struct RefreshTexts {
    static constexpr const char* headerIdle = "下拉可以刷新";
    static constexpr const char* headerPulling = "松开立即刷新";
    static constexpr const char* headerRefreshing = "正在刷新数据中...";
    static constexpr const char* footerIdle = "上拉可以加载更多数据";
    static constexpr const char* footerPulling = "松开立即加载更多数据";
    static constexpr const char* footerRefreshing = "正在加载更多的数据...";
    static constexpr const char* footerNoMoreData = "已经全部加载完毕";
};

class RefreshTableView : public TableView {
public:
    // How far the content must be pulled, and the height of the header and footer, in points.
    static constexpr double threshold = 60;

    explicit RefreshTableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    void didCreate() override;

    std::shared_ptr<RefreshTableViewDelegate> pullingDelegate() const { return pullingDelegate_.lock(); }
    void setPullingDelegate(const std::weak_ptr<RefreshTableViewDelegate>& delegate) {
        pullingDelegate_ = delegate;
    }
    std::function<void()> refreshingBlock;
    std::function<void()> loadMoreBlock;

    bool headerHidden() const { return headerHidden_; }
    void setHeaderHidden(bool hidden);
    bool footerHidden() const { return footerHidden_; }
    void setFooterHidden(bool hidden);

    RefreshState headerState() const { return headerState_; }
    RefreshState footerState() const { return footerState_; }
    bool isRefreshing() const { return headerState_ == RefreshState::Refreshing; }
    bool isLoadingMore() const { return footerState_ == RefreshState::Refreshing; }
    bool isNoMoreData() const { return footerState_ == RefreshState::NoMoreData; }
    // The texts shown now.
    std::string headerText() const;
    std::string footerText() const;
    const std::shared_ptr<View>& headerView() const { return headerView_; }
    const std::shared_ptr<View>& footerView() const { return footerView_; }

    void beginRefreshing();
    void endRefreshing();
    void endHeaderRefreshing();
    void endFooterRefreshing();
    void noticeNoMoreData();
    void resetNoMoreData();

    // The owner's forwarded scroll view calls.
    void tableViewDidScroll(ScrollView& scrollView);
    void tableViewDidEndDragging(ScrollView& scrollView);

    // How far the content is pulled past its top / bottom resting place now (0 when not).
    double pulledDownDistance() const;
    double pulledUpDistance() const;

    void layoutSubviews() override;

protected:
    void contentOffsetDidChange() override;
    void draggingDidBegin() override;
    void draggingWillEnd() override;

private:
    void trackPull();
    // The wheel's rules, as the content moves under its finger.
    void followWheel();
    // The offset at which the content rests at its end (without the footer's inset).
    double restingEnd() const;
    // Starts the end that is Pulling, if any (the header first).
    void startPulled(bool scrollHeaderIntoSight);
    void startHeaderRefresh(bool scrollIntoSight);
    void startFooterLoad();
    void refreshTexts();
    // Ends a running header or footer: back to Idle, its inset (the edge it added to) taken back.
    void endRun(RefreshState& state, double EdgeInsets::*edge, double& added);
    // Takes back the inset a header or footer added, the content settling into place.
    void takeBackInset(double EdgeInsets::*edge, double& added);
    // The insets without the parts the header and footer add while they run.
    EdgeInsets baseInset() const;

    std::weak_ptr<RefreshTableViewDelegate> pullingDelegate_;
    bool headerHidden_ = false;
    bool footerHidden_ = false;
    RefreshState headerState_ = RefreshState::Idle;
    RefreshState footerState_ = RefreshState::Idle;
    // Of the wheel's gesture under way: whether it may still refresh, the content's height when it
    // started a load (none: it started none), and where the content was at its last move.
    bool wheelMayRefresh_ = false;
    std::optional<double> wheelLoadedAt_;
    double wheelLastY_ = 0;
    double headerInsetAdded_ = 0;
    double footerInsetAdded_ = 0;
    std::shared_ptr<View> headerView_;
    std::shared_ptr<View> footerView_;
    std::shared_ptr<Label> headerLabel_;
    std::shared_ptr<Label> footerLabel_;
};

using RefreshTableViewPtr = std::shared_ptr<RefreshTableView>;

} // namespace kit
