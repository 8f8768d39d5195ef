#pragma once
// "校园圈": the campus circle tab. The server's groups (with "全部" in front) each get a tab of a
// scrolling strip and a pull-to-refresh table on a horizontal pager. A tab loads in two stages:
// its pinned posts and the ordered keys of its posts, then the details of the next 20 keys at a
// time. Every post received goes into the post cache and the key lists into user defaults, so a
// tab can be rebuilt from the cache while offline, or when its request fails.
//
// Each tab pages on the paged-list engine, through its key list: the engine holds the tab's posts
// and its keys still pending, and drops a reply a newer request of the tab overtook, or one sent
// before the groups, the school or the signed-in person changed. Posts are shared records: the
// detail and my circle change the record the feed listed, and the feed copies changes that arrive
// as notifications into its lists and the cache.

#include "base/BSViewController.h"
#include "circle/CircleListCell.h"
#include "kit/foundation/Value.h"
#include "kit/ui/RefreshTableView.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class ScrollView;
} // namespace kit

namespace pellak {

struct CircleGroupVO;
struct CircleListVO;
class CircleTabStrip;
class PagedList;

class AlumniCircleController : public BSViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate,
                               public kit::RefreshTableViewDelegate,
                               public CircleListCellDelegate {
public:
    static constexpr int kPagerTag = -100;
    static constexpr const char* kNoNetwork = "请检查你的网络";
    static constexpr const char* kEmptyText = "暂时还木有童鞋发布内容来,试试吃第一只螃蟹？";
    static constexpr const char* kLoadFailedText = "加载失败，请检查你的网络是否连接正常";
    static constexpr const char* kNoGroupsText = "圈子分组加载失败，请检查网络后重试";
    static constexpr const char* kGuestText = "登录后才能查看校园圈";
    static constexpr const char* kGuestButton = "去登录";
    static constexpr const char* kNoPrivilege = "对不起，貌似你没有对应的权限哦~";

    std::vector<std::shared_ptr<CircleGroupVO>> groupArray;
    std::int32_t selectSegIndex = 0;
    std::int32_t needCount = 20;
    // The list the selected tab shows.
    std::vector<std::shared_ptr<CircleListVO>> currentDataArray;
    std::optional<std::string> tempSchoolId;
    bool clickBtn = false;
    std::shared_ptr<kit::ScrollView> scrollV;
    std::shared_ptr<CircleTabStrip> tabController;

    ~AlumniCircleController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void initCustomSeg();
    void reloadGroupUI();
    void initContentView();
    void reloadUI();
    void refeshData();
    void loadMoreWithType(int index);
    void loadMoreData();
    void showNodataView(int index);
    void hidNoDataView(int index);
    void clickWriteContent();
    void creatNewCircleWithType(const std::shared_ptr<CircleGroupVO>& group);
    void moreButton();
    void scroToTOP();
    void selectTab(int index);

    void recieveStatusChangeNotify(const std::shared_ptr<CircleListVO>& post);
    void reciveDeleteCircleSuccessNotify(const std::shared_ptr<CircleListVO>& post);
    void loginoutNotify();

    // The table of a tab, or nothing.
    std::shared_ptr<kit::RefreshTableView> tableAt(int index) const;
    // The posts a tab holds, pinned ones first.
    std::vector<std::shared_ptr<CircleListVO>> postsOf(int index) const;
    // The paging of a tab, or nothing.
    std::shared_ptr<PagedList> feedAt(int index) const;

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                         const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void scrollViewDidScroll(kit::ScrollView&) override;
    void pullingTableViewDidStartRefreshing(kit::RefreshTableView&) override;
    void pullingTableViewDidStartLoading(kit::RefreshTableView&) override;
    void clickHeadButton(const std::shared_ptr<CircleListVO>& post) override;

private:
    bool online();
    void rebuildFromCache(int index);
    // The groups kept from the last successful load, as the tabs; false when none are kept.
    bool readKeptGroups();
    // The toast of a failed request: the server's message, else the network notice.
    void tellFailure(const kit::Value& message);
    // A guest: the servers show the circle to a signed-in user only, so a guest is asked to sign
    // in (over the whole screen) instead of being sent a refusal that reads as a failed network.
    // Answers whether the person is a guest.
    bool askGuestToSignIn();
    // In place of a tab's table when its refresh failed with nothing kept: why, and a retry.
    void showFailedView(int index);
    // The list a tab shows now (the selected tab's), re-read from its feed.
    void pointAtSelected();
    // The paging of a tab's table, and its feed.
    std::shared_ptr<PagedList> makeFeed(int index, const std::shared_ptr<kit::RefreshTableView>& table);
    // Every tab forgets what it holds, and no reply sent before is applied.
    void forgetFeeds();
    // The id-list request of a tab failed: the cache stands in for a tab that holds nothing.
    void keysFailed(int index, const kit::Value& message);
    // The pending keys of every tab that holds a list, into user defaults.
    void keepKeyLists();
    std::map<int, std::shared_ptr<PagedList>> feeds_;
    std::uint64_t groupsGeneration_ = 0;
};

} // namespace pellak
