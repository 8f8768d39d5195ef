#pragma once
// The lost-and-found lists: the board of the school (FindLostMainCon) with its three-way filter
// ("全部", "失物", "招领"), keyword search, pull-to-refresh for newer notices and its menu, and the
// user's own or collected notices (FindLostMyCon). Ten notices a page; older ones load when the
// loading row comes into sight; a row opens the notice's detail.
//
// Paging runs on the paged-list engine, as the goods lists do: every first page starts a new
// request generation, replies of an older one are dropped, one load of older notices is in flight
// at a time and a page delivered twice is shown once.

#include "board/BoardPagedList.h"
#include "board/BoardSearchBar.h"
#include "kit/ui/RefreshTableView.h"
#include "kit/ui/TextField.h"
#include "widgets/FilterView.h"

#include <cstdint>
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

class PagedList;
struct FindLostEntity;
class FindLostDetailCon;

// A notice row: kind badge, title (cut at two lines), time and up to three photos.
class FindLostUserInfoCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "FindLost0";
    FindLostUserInfoCell();
    void didCreate() override;
    void fill(const FindLostEntity& notice, bool showReturned);
    // The row height of a notice; `photoExtra` is what photos add (68 on the board, 60 in the
    // user's own lists).
    static double heightOf(const FindLostEntity& notice, double photoExtra);

    std::shared_ptr<kit::ImageView> typeImage;
    std::shared_ptr<kit::Label> infoLabel;
    std::shared_ptr<kit::Label> timeLabel;
    std::vector<std::shared_ptr<kit::ImageView>> images;
    std::shared_ptr<kit::View> allView;
};

// The badge of a notice: found or lost, and returned when the status says "back" (only where the
// list shows it).
std::string noticeBadge(const FindLostEntity& notice, bool showReturned);

class FindLostNoticeList : public BoardPagedList {
public:
    using NoticePage = std::vector<std::shared_ptr<FindLostEntity>>;
    using NoticeFetch =
        std::function<void(const kit::Value& params, std::function<void(const NoticePage&)> success,
                           std::function<void()> failure)>;
    // How one page of notices is fetched: the lost-and-found operation with the request's parameters.
    NoticeFetch fetch;

    void viewDidLoad() override;

    std::vector<std::shared_ptr<FindLostEntity>> notices() const;

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                         const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

protected:
    virtual bool showsReturned() const { return false; }
    virtual double photoExtra() const { return 68; }
    virtual void detailOpened(const std::shared_ptr<FindLostDetailCon>&, const std::string&) {}
    void removeNotice(const std::string& id);
    void replaceNotice(const std::string& id, const std::shared_ptr<FindLostEntity>& record);
    void fetchRows(const kit::Value& params, std::function<void(kit::Array rows)> ok,
                   std::function<void()> failed) override;
    void loadFailed(bool first) override;
};

class FindLostMainCon : public FindLostNoticeList, public FilterViewSelectDelegate, public BoardSearchBar {
public:
    static constexpr const char* kTitle = "失物招领";

    void viewDidLoad() override;

    std::optional<std::string> foundLostType;

    void rightConfig();
    void refreshingloadData();
    void updateNewTable(const std::string& newId);

    void selectRow(const std::optional<kit::IndexPath>& path) override;
    void selectRows() override;
    void pullingTableViewDidStartRefreshing(kit::RefreshTableView&) override;

protected:
    int selectType() const override { return 3; }
    double tableTop() const override { return 44; }
    void decorateRequest(kit::Dictionary& params, bool first) override;
    void detailOpened(const std::shared_ptr<FindLostDetailCon>& detail, const std::string& id) override;

    BSViewController& searchHost() override { return *this; }
    std::shared_ptr<kit::TableView> searchedTable() const override { return table; }
    bool listEmpty() const override;
    bool listLoaded() const override;
    void startAfresh() override;

private:
    bool refreshing_ = false;
};

class FindLostMyCon : public FindLostNoticeList {
public:
    // 0 the user's notices, 1 the collected notices.
    int type = 0;
    void viewDidLoad() override;

protected:
    int selectType() const override { return type; }
    bool showsReturned() const override { return true; }
    double photoExtra() const override { return 60; }
    void decorateRequest(kit::Dictionary& params, bool first) override;
    void detailOpened(const std::shared_ptr<FindLostDetailCon>& detail, const std::string& id) override;
};

} // namespace pellak
