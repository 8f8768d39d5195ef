#pragma once
// The club page's photo-post tab ("风采展示"): the club's posts page by page, grouped by year under
// thin bands, each row with its date, time, text, picture grid and, where the viewer may, a delete
// button. A picture opens the post's viewer (OrgDetailCheckPicDetail) over the window.
// The viewer's rights come from the club's own record handed to the tab. The posts page on the
// paged-list engine: a pull-up that finds every post of the server's total held marks the end
// without asking.

#include "kit/ui/RefreshTableView.h"
#include "kit/ui/TableViewCell.h"
#include "widgets/DownImageView.h"
#include "widgets/PagedPictureViewerController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
class ScrollView;
} // namespace kit

namespace pellak {

struct OrgDetailDisplayModel;
struct OrgDetailVCModel;
class DisplayCell;
class EmptyHintView;
class PagedList;

class DisplayTableViewDelegate {
public:
    virtual ~DisplayTableViewDelegate() = default;
    virtual void deleteDisplayInfo(const std::shared_ptr<DisplayCell>& cell) = 0;
};

// The post's viewer: pages through its pictures with the text as caption; the green bar shows
// the date and time and, for officers of the club, a delete button; a button saves the picture.
class OrgDetailCheckPicDetail : public CheckImgDetailViewController {
public:
    OrgDetailCheckPicDetail(std::shared_ptr<PictureImageSource> source, long index,
                            std::optional<std::string> content, std::function<void()> dismiss);
    void viewDidLoad() override;
    void reloadView() override;

    std::shared_ptr<OrgDetailDisplayModel> model;
    void setOrgModel(const std::shared_ptr<OrgDetailVCModel>& record);
    // Called with the deleted post's id once the server removed it.
    std::function<void(const std::string& postId)> deleted;
    std::function<void()> dismissBlock;
    std::shared_ptr<kit::Label> timeLabel;
    std::shared_ptr<kit::Button> deleteBtn;
    std::shared_ptr<kit::Button> toolButton;

    void setupDeleteBtn();
    void setupTimeLabel();
    void savePic();
    void clcikDeleteButton();
    void handTap();
    // Escape closes the viewer as a tap does.
    bool goBackByKey() override {
        handTap();
        return true;
    }
    void dismiisCurrent() override;
    void didReceiveMemoryWarning() override;

private:
    void deletePost();
    std::shared_ptr<OrgDetailVCModel> orgModel_;
    bool closing_ = false;
};

// The picture grid of a post: one 150-point picture, or 80-point thumbnails three to a line.
class PicScrollView : public kit::View, public PicShowViewDelegate {
public:
    using kit::View::View;
    std::vector<std::string> imageArray;
    std::shared_ptr<OrgDetailDisplayModel> currentVO;
    std::string content;
    std::shared_ptr<OrgDetailVCModel> orgModel;
    std::shared_ptr<OrgDetailCheckPicDetail> imageViewController;
    // Told when the open viewer deleted the post.
    std::function<void(const std::string& postId)> postDeleted;

    void setUIWithVO(const std::shared_ptr<OrgDetailDisplayModel>& post);
    void checkBigPic(std::int32_t index) override;
    // The height of the grid for a number of pictures.
    static double gridHeight(std::size_t pictures);
};

// What a post's row reports: its delete button.
class DisplayCellDelegate {
public:
    virtual ~DisplayCellDelegate() = default;
    virtual void deleteAction(const std::shared_ptr<DisplayCell>& cell) = 0;
};

class DisplayCell : public kit::TableViewCell {
public:
    using kit::TableViewCell::TableViewCell;
    void didCreate() override;
    void layoutSubviews() override;

    static double caculateCellHeight(const OrgDetailDisplayModel& post);
    // Fills the row; `canDelete` says whether the viewer may delete this post.
    void setCellWithVO(const std::shared_ptr<OrgDetailDisplayModel>& post, bool canDelete);
    const std::shared_ptr<OrgDetailDisplayModel>& displayModel() const { return displayModel_; }
    void deleteBtnClicked();
    std::weak_ptr<DisplayCellDelegate> delegate;

    std::shared_ptr<kit::Label> topTimeLabel;
    std::shared_ptr<kit::Label> publishTime;
    std::shared_ptr<kit::Label> leftLBottomLabel;
    std::shared_ptr<PicScrollView> picView;
    std::shared_ptr<kit::Button> deleteBtn;
    std::shared_ptr<kit::View> bottomSpace;

private:
    std::shared_ptr<OrgDetailDisplayModel> displayModel_;
};

// The year band over a section of posts: a thin line each side of the year.
class DispalySectionHeaderView : public kit::View {
public:
    static std::shared_ptr<DispalySectionHeaderView> dispalySectionHeaderView();
    using kit::View::View;
    void didCreate() override;
    void layoutSubviews() override;
    void initUI();
    std::shared_ptr<kit::View> leftLine;
    std::shared_ptr<kit::View> rightLine;
    std::shared_ptr<kit::Label> centerLabel;
};

class DisplayTableView : public kit::View,
                         public kit::TableViewDataSource,
                         public kit::TableViewDelegate,
                         public DisplayCellDelegate {
public:
    static std::shared_ptr<DisplayTableView> displayTableView();
    using kit::View::View;
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<kit::RefreshTableView> tableView;
    std::shared_ptr<EmptyHintView> emptyHint();
    // The posts shown, read from the list's rows.
    std::vector<std::shared_ptr<OrgDetailDisplayModel>> displayModel;
    std::string clubId;
    std::shared_ptr<OrgDetailVCModel> orgModel;
    std::weak_ptr<DisplayTableViewDelegate> delegate;
    // A row's delete goes to the club's page, which asks and deletes.
    void deleteAction(const std::shared_ptr<DisplayCell>& cell) override;

    void loadCellData();
    void loadMoreCellData();
    // The viewer may delete the post: officers any, members their own, outsiders none.
    bool canDelete(const OrgDetailDisplayModel& post) const;
    // Drops a post the server removed (the viewer deleted it).
    void removePost(const std::string& postId);

    // Sections: 0 (no band) and one per year group, by the posts' `crsyear`.
    std::size_t sectionCount() const;
    std::vector<std::shared_ptr<OrgDetailDisplayModel>> postsInSection(std::size_t section) const;
    std::string yearOfSection(std::size_t section) const;

    std::size_t numberOfSectionsInTableView(kit::TableView&) override;
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(kit::TableView&, std::size_t section) override;
    std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView&, std::size_t section) override;

    const std::shared_ptr<PagedList>& list() const { return list_; }

private:
    void makeList();
    void showRows();
    std::shared_ptr<EmptyHintView> emptyHint_;
    std::shared_ptr<PagedList> list_;
};

} // namespace pellak
