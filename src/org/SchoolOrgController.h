#pragma once
// The organisations main page: a bar with back and a search field (opening the quick search), and
// one table of the banner, the school's top clubs, the clubs the user belongs to and the latest
// club activities. A club opens its page; "更多 " opens the latest-activities lists.

#include "base/BSViewController.h"
#include "kit/ui/RefreshTableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
class PageControl;
class TextField;
class Timer;
} // namespace kit

namespace pellak {

struct SchoolMyOrgsModel;
struct SchoolOrgLatestNewsModel;
struct SchoolOrgsModel;

// The bar over the clubs' lists: back and a search field; with searchType 1 a tap on the field
// runs textFiledAction instead of editing.
class NaviBar : public kit::View, public kit::TextFieldDelegate {
public:
    static std::shared_ptr<NaviBar> naviBar();
    using kit::View::View;
    void didCreate() override;
    void layoutSubviews() override;
    std::shared_ptr<kit::Button> backButton;
    std::shared_ptr<kit::Button> searchButton;
    std::shared_ptr<kit::TextField> searchTextField;
    std::shared_ptr<kit::View> searchView;
    std::function<void()> backAction;
    std::function<void()> textFiledAction;
    std::function<void(const std::string&)> textChanged;
    int searchType = 0;
    bool textFieldShouldBeginEditing(kit::TextField&) override;
};

// The quick search's bar: the same back button and field, the field always editable, every change
// of its text reported through textChanged; the search button does nothing. What is typed shows in
// light grey on a box darker than the bar.
class SchoolSearchNaviBar : public NaviBar {
public:
    using NaviBar::NaviBar;
    static std::shared_ptr<SchoolSearchNaviBar> schoolSearchNaviBar();
    void didCreate() override;
};

// The banner: pictures that page by themselves every 4 seconds when there are two or more.
class ScrollingTopImages : public kit::View {
public:
    using kit::View::View;
    void didCreate() override;
    void layoutSubviews() override;
    void setImageURLs(const std::vector<std::string>& urls);
    const std::vector<std::string>& imageURLs() const { return urls_; }
    bool autoScrolls() const { return urls_.size() != 1 && !urls_.empty(); }
    void showNext();

private:
    std::vector<std::string> urls_;
    std::size_t current_ = 0;
    std::shared_ptr<kit::ImageView> image_;
    std::shared_ptr<kit::PageControl> dots_;
    std::shared_ptr<kit::Timer> timer_;
};

// The top clubs: up to five round pictures with their names, and "更多".
class OriginizationCell : public kit::TableViewCell {
public:
    using kit::TableViewCell::TableViewCell;
    void didCreate() override;
    void layoutSubviews() override;
    void setModel(const std::vector<std::shared_ptr<SchoolOrgsModel>>& clubs);
    std::function<void(const std::string& clubId)> clubTapped;
    std::function<void(const std::string& clubId)> moreTapped;
    std::shared_ptr<kit::Label> titleLabel;
    std::shared_ptr<kit::Button> moreBtn;
    std::vector<std::shared_ptr<kit::Button>> buttons;
    std::vector<std::shared_ptr<kit::Label>> labels;

private:
    std::vector<std::shared_ptr<SchoolOrgsModel>> clubs_;
};

// What a tile of the joined-clubs strip reports: a tap on its picture, with its club (none for the
// join tile).
class JoinedOrgCollectionCellDelegate {
public:
    virtual ~JoinedOrgCollectionCellDelegate() = default;
    virtual void headImageBtnClicked(const std::shared_ptr<SchoolMyOrgsModel>& club) = 0;
};

// One tile of the joined-clubs strip: the club's round picture, its name, the user's position
// and a red badge with the unread count (uncapped); or the tile that invites to join.
class JoinedOrgCollectionCell : public kit::View {
public:
    // The name the strip registers its tiles under and makes them by.
    static constexpr const char* kReuseId = "JoinedCollectionCell";
    using kit::View::View;
    void didCreate() override;
    void layoutSubviews() override;
    void setModel(const std::shared_ptr<SchoolMyOrgsModel>& club);
    void setJoinTile();
    const std::shared_ptr<SchoolMyOrgsModel>& model() const { return model_; }

    std::shared_ptr<kit::Button> headBtn;
    std::shared_ptr<kit::Label> member;
    std::shared_ptr<kit::Label> position;
    std::shared_ptr<kit::Button> redCycel;
    std::weak_ptr<JoinedOrgCollectionCellDelegate> joinedCellDelegate;

private:
    std::shared_ptr<SchoolMyOrgsModel> model_;
};

class JoinedOrgCellDelegate {
public:
    virtual ~JoinedOrgCellDelegate() = default;
    // The tapped tile's club, or none for the join tile.
    virtual void firstBtnAction(const std::shared_ptr<SchoolMyOrgsModel>&) {}
};

// The user's clubs, five tiles to a line under "我加入的"; a single join tile when there are none.
// For a "userLevel" of -1 (the page hides the row) nothing is set up.
class JoinedOrgCell : public kit::TableViewCell, public JoinedOrgCollectionCellDelegate {
public:
    using kit::TableViewCell::TableViewCell;
    void didCreate() override;
    void layoutSubviews() override;
    void setModel(const std::vector<std::shared_ptr<SchoolMyOrgsModel>>& clubs);
    void headImageBtnClicked(const std::shared_ptr<SchoolMyOrgsModel>& club) override;
    std::weak_ptr<JoinedOrgCellDelegate> delegate;
    static double heightFor(std::size_t count);
    // Whether the strip shows the join tile, as of its last reload.
    bool needJoinOrg = false;
    const std::vector<std::shared_ptr<JoinedOrgCollectionCell>>& items() const { return items_; }

private:
    bool setUp_ = false;
    std::shared_ptr<kit::Label> titleLabel_;
    std::shared_ptr<kit::View> spaceLine_;
    std::shared_ptr<kit::View> leftHView_;
    std::vector<std::shared_ptr<JoinedOrgCollectionCell>> items_;
    std::vector<std::shared_ptr<SchoolMyOrgsModel>> clubs_;
};

class SchoolOrgController : public BSViewController,
                            public kit::TableViewDataSource,
                            public kit::TableViewDelegate,
                            public JoinedOrgCellDelegate {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::int64_t schoolOrgUserType = 0;
    std::shared_ptr<NaviBar> naviBar;
    std::shared_ptr<ScrollingTopImages> scrollingTopView;
    std::shared_ptr<kit::RefreshTableView> tableView;
    std::vector<std::string> topImageArray;
    std::vector<std::shared_ptr<SchoolOrgsModel>> orgModel;
    std::vector<std::shared_ptr<SchoolMyOrgsModel>> joinedOrgModel;
    std::vector<std::shared_ptr<SchoolOrgLatestNewsModel>> latestNewsModel;

    void loadTopImages();
    void loadOrgsAndMyOrgs();
    void loadNewsData();
    void NewActivityMore();
    void firstBtnAction(const std::shared_ptr<SchoolMyOrgsModel>& club) override;
    void openClub(const std::string& clubId);
    void popToMe();

    std::size_t numberOfSectionsInTableView(kit::TableView&) override { return 4; }
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(kit::TableView&, std::size_t section) override;
    std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView&, std::size_t section) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

private:
    // One ask for both lists (on appearing, pulling down, after a club's notice): its failure is
    // told once, whichever of the two requests fails first.
    struct ListsRefresh {
        bool failureTold = false;
    };
    void refreshLists();
    void sayListsFailed(const std::shared_ptr<ListsRefresh>& refresh);

    std::shared_ptr<void> savedParams_;
    std::shared_ptr<ListsRefresh> refresh_;
};

} // namespace pellak
