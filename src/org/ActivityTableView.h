#pragma once
// Club activity rows and the club page's activity tab ("活动"). LatestNewsCell shows an activity of
// the latest-activities lists; ActivityCell shows a club's activity, with pin and delete buttons
// for the club's officers. The tab lists one club's activities (InfoActList type 3) under a hint
// that activities are published from a computer; a row opens the activity's page. The list pages
// on the paged-list engine (ten a page, a short page ends it); a pin is its state change.

#include "kit/ui/RefreshTableView.h"
#include "kit/ui/TableViewCell.h"
#include "widgets/RatingBar.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
} // namespace kit

namespace pellak {

struct OrgActivityModel;
struct OrgDetailVCModel;
struct SchoolOrgLatestNewsModel;
class EmptyHintView;
class PagedList;

// The common look of an activity row: picture, title, tags, source, time, place, views, comments.
class OrgActivityRow : public kit::TableViewCell {
public:
    using kit::TableViewCell::TableViewCell;
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<kit::ImageView> leftImage;
    std::shared_ptr<kit::ImageView> cornerImage;
    std::shared_ptr<kit::Label> describeLabel;
    std::shared_ptr<kit::Label> activityTypeLabel;
    std::shared_ptr<kit::Label> activityOriginzerLabel;
    std::shared_ptr<kit::Label> activityOnlineNameLabel;
    std::shared_ptr<kit::Label> activityVoteNameLabel;
    std::shared_ptr<kit::Label> activityVolunterNameLabel;
    // The five tags above, in that order.
    std::vector<std::shared_ptr<kit::Label>> tags;
    std::shared_ptr<kit::View> topLine;
    std::shared_ptr<kit::Label> activityHintLabel;
    std::shared_ptr<kit::Label> activityTime;
    std::shared_ptr<kit::Label> activityAddrLabel;
    std::shared_ptr<kit::Label> activityWatchNumLabel;
    std::shared_ptr<kit::Label> activityCommentLabel;
    std::shared_ptr<kit::View> topSpaceLine;
    double topSpace = 0;

protected:
    // The picture, the online, vote and volunteer tags, time, place and views, as both kinds of
    // row show them.
    void fillCommon(const std::optional<std::string>& picture, const std::optional<std::string>& online,
                    const std::optional<std::string>& vote, const std::optional<std::string>& volunteer,
                    const std::optional<std::string>& time, const std::optional<std::string>& place,
                    const std::optional<std::string>& browse);
};

class LatestNewsCell : public OrgActivityRow {
public:
    using OrgActivityRow::OrgActivityRow;
    void didCreate() override;
    void layoutSubviews() override;
    void setLatestNewsModel(const std::shared_ptr<SchoolOrgLatestNewsModel>& record);
    const std::shared_ptr<SchoolOrgLatestNewsModel>& latestNewsModel() const { return record_; }

    // The rule along the row's foot that parts it from the next one.
    std::shared_ptr<kit::View> bottomLine;

private:
    std::shared_ptr<SchoolOrgLatestNewsModel> record_;
};

// A club's activity as a viewer who is not one of its officers sees it: title, type and organiser
// always shown, no source line, no badge.
class ActivityDisplayCell : public OrgActivityRow {
public:
    using OrgActivityRow::OrgActivityRow;
    void setModel(const std::shared_ptr<OrgActivityModel>& record);
    const std::shared_ptr<OrgActivityModel>& model() const { return record_; }

protected:
    virtual bool hidesEmptyHeadline() const { return false; }

private:
    std::shared_ptr<OrgActivityModel> record_;
};

class ActivityCell;

// What an officer's activity row reports: its pin button (left) or its delete button (right).
class ActivityCellDelegate {
public:
    virtual ~ActivityCellDelegate() = default;
    virtual void leftBtnAction(const std::shared_ptr<ActivityCell>& cell) = 0;
    virtual void rightBtnAction(const std::shared_ptr<ActivityCell>& cell) = 0;
};

// A club's activity as its officers see it: an empty title, type or organiser hides its label, and
// a bar with the pin and delete buttons.
class ActivityCell : public ActivityDisplayCell {
public:
    explicit ActivityCell(const std::string& reuseIdentifier);
    void didCreate() override;
    void layoutSubviews() override;
    void leftBtnClicked();
    void rightBtnClicked();
    std::weak_ptr<ActivityCellDelegate> delegate;
    std::shared_ptr<kit::View> bottomView;
    std::shared_ptr<kit::Button> dingBtn;
    std::shared_ptr<kit::Button> deleteBtn;
    std::shared_ptr<kit::View> spaceHView;
    std::shared_ptr<kit::View> spaceVView;

protected:
    bool hidesEmptyHeadline() const override { return true; }
};

class ActivityTableViewDelegate {
public:
    virtual ~ActivityTableViewDelegate() = default;
    virtual void deleteActivity(const std::shared_ptr<ActivityCell>& cell) = 0;
    virtual void moveToTop(const std::shared_ptr<ActivityCell>&) {}
};

class ActivityTableView : public kit::View,
                          public kit::TableViewDataSource,
                          public kit::TableViewDelegate,
                          public ActivityCellDelegate,
                          public TableViewTopHintViewDelegate {
public:
    static std::shared_ptr<ActivityTableView> activityTableView();
    using kit::View::View;
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<kit::RefreshTableView> tableView;
    // The activities shown, read from the list's rows.
    std::vector<std::shared_ptr<OrgActivityModel>> activityModel;
    std::string clubId;
    std::shared_ptr<OrgDetailVCModel> orgModel;
    std::weak_ptr<ActivityTableViewDelegate> delegate;
    bool isCancelClicked = false;

    void loadCellData();
    void loadMoreCellData();
    void pin(const std::shared_ptr<ActivityCell>& cell);
    // The pin runs here; the delete goes to the club's page.
    void leftBtnAction(const std::shared_ptr<ActivityCell>& cell) override;
    void rightBtnAction(const std::shared_ptr<ActivityCell>& cell) override;
    std::shared_ptr<EmptyHintView> emptyHint();
    // The hint's close button: the hint goes for the rest of the club page's life.
    void hintCancelBtnAction() override;

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView&, std::size_t) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

private:
    bool officer() const;
    void makeList();
    void showRows();
    // A pin the server refused or did not carry out: the table stops and "操作失败" is said.
    void pinFailed();
    std::shared_ptr<EmptyHintView> emptyHint_;
    std::shared_ptr<PagedList> list_;
};

} // namespace pellak
