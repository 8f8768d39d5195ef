/*
 * Shows a club's photo posts as a table grouped by year, and opens a full-window viewer over it
 * when a picture is tapped. Rows of the paged list become `displayModel` in `showRows`, and the
 * table's sections, rows and heights are worked out from that vector on each request. `clubId`
 * must be set before `loadCellData`, and `orgModel` before rows are drawn, because it decides who
 * sees a delete button. A row's delete goes out through the delegates, while the viewer sends its
 * own request and reports the post id back through the grid to `removePost`.
 */
#include "org/DisplayTableView.h"

#include "CoreLib/ViewController+HUD.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/Application.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/Window.h"
#include "net/WebTools.h"
#include "org/OrgCommon.h"
#include "org/OrgDetailTopView.h"
#include "org/OrgModels.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"

#include <algorithm>

namespace pellak {

namespace {

// Used both to dequeue and to create a row; the two must agree, or no row would ever be reused.
constexpr const char* kDisplayRowId = "DetailDisplayCellId";
// The success message in `savePic` spells this album name out by itself, so the two have to change
// together.
constexpr const char* kSavedAlbum = "quenzo";

// The distinct year groups of the list in order of first appearance; posts without a group
// (0, negative, missing) stay in the band-less section 0.
std::vector<std::int64_t> yearGroups(const std::vector<std::shared_ptr<OrgDetailDisplayModel>>& posts) {
    std::vector<std::int64_t> groups;
    for (const auto& post : posts) {
        // Groups of 2, 2, 0, 1 give {2, 1}: the repeat and the zero are skipped. The order
        // matters, since section n of the table stands for entry n - 1 here.
        if (post->crsyear > 0 && std::find(groups.begin(), groups.end(), post->crsyear) == groups.end()) {
            groups.push_back(post->crsyear);
        }
    }
    return groups;
}

} // namespace

// ---- The viewer --------------------------------------------------------------------------------

OrgDetailCheckPicDetail::OrgDetailCheckPicDetail(std::shared_ptr<PictureImageSource> source, long index,
                                                 std::optional<std::string> content,
                                                 std::function<void()> dismiss)
    : CheckImgDetailViewController(std::move(source), std::move(content), index),
      dismissBlock(std::move(dismiss)) {}

// The base class runs first, so the bar and the save button are added after anything it puts in
// the view and lie over it.
void OrgDetailCheckPicDetail::viewDidLoad() {
    CheckImgDetailViewController::viewDidLoad();
    const double width = orgScreenWidth();
    auto bar = kit::create<kit::View>(kit::Rect(0, 0, width, 64));
    bar->setBackgroundColor(orgGradient(bar->frame()));
    auto back = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(10, 26, 14, 21));
    back->setImage(kit::Image::named("common_navbar_back_nor"));
    // The handler holds the viewer weakly. The button belongs to the viewer's own view, so a
    // strong capture would tie the two in a cycle.
    back->addTarget(kit::ControlEventTouchUpInside,
                    kit::weakly(sharedAs<OrgDetailCheckPicDetail>(),
                                [](OrgDetailCheckPicDetail& me, kit::Control&) { me.handTap(); }));
    bar->addSubview(back);
    timeLabel = kit::create<kit::Label>(kit::Rect(30, 26, 100, 21));
    timeLabel->setFont(kit::Font::systemFont(14));
    timeLabel->setTextColor(kit::Color::whiteColor());
    bar->addSubview(timeLabel);
    deleteBtn = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 70, 31, 60, 21));
    deleteBtn->setTitle(std::string("删除"));
    deleteBtn->titleLabel()->setFont(kit::Font::systemFont(17));
    deleteBtn->setTitleColor(kit::Color::whiteColor());
    deleteBtn->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<OrgDetailCheckPicDetail>(),
                    [](OrgDetailCheckPicDetail& me, kit::Control&) { me.clcikDeleteButton(); }));
    bar->addSubview(deleteBtn);
    view()->addSubview(bar);
    toolButton =
        kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(10, orgScreenHeight() - 34, 24, 24));
    toolButton->setImage(kit::Image::named("baocun@2x.png"));
    toolButton->addTarget(kit::ControlEventTouchUpInside,
                          kit::weakly(sharedAs<OrgDetailCheckPicDetail>(),
                                      [](OrgDetailCheckPicDetail& me, kit::Control&) { me.savePic(); }));
    view()->addSubview(toolButton);
    // `setOrgModel` and `model` are normally set before the view exists, when there was no button
    // or label to update. These two calls apply what was stored by then.
    setupDeleteBtn();
    setupTimeLabel();
}

void OrgDetailCheckPicDetail::reloadView() {
    CheckImgDetailViewController::reloadView();
    // A post's text may be long: two lines over the save button, cut after that.
    if (auto caption = captionLabel()) {
        // The caption grows upwards by 20 points and its bottom edge stays put: y 500 with height
        // 20 becomes y 480 with height 40, still ending at 520.
        auto frame = caption->frame();
        caption->setFrame(kit::Rect(frame.x(), frame.y() - 20, frame.width(), frame.height() + 20));
        caption->setNumberOfLines(2);
        orgFitLabel(caption);
    }
}

// Works before or after the view is loaded: without a button the record is just kept, and
// `viewDidLoad` applies it later.
void OrgDetailCheckPicDetail::setOrgModel(const std::shared_ptr<OrgDetailVCModel>& record) {
    orgModel_ = record;
    setupDeleteBtn();
}

// Goes by the officer role alone. A member's right to delete an own post, which
// `DisplayTableView::canDelete` grants, applies to the row's button and not to this one.
void OrgDetailCheckPicDetail::setupDeleteBtn() {
    if (deleteBtn) {
        deleteBtn->setHidden(!orgRoleIsOfficer(orgRoleOf(orgModel_)));
    }
}

// Month "5", day "12" and time "08:30" read "5月12日 08:30"; a missing part is left blank. `model`
// is a plain field, so assigning it after the view is loaded needs another call here to show.
void OrgDetailCheckPicDetail::setupTimeLabel() {
    if (timeLabel && model) {
        timeLabel->setText(kit::format("%@月%@日 %@", kit::Value(model->month.value_or("")),
                                       kit::Value(model->day.value_or("")),
                                       kit::Value(model->times.value_or(""))));
    }
}

// The index is raised to 0 before the cast, because a negative value would turn into a huge
// unsigned one. If the record holds no image, nothing is saved and no message appears.
void OrgDetailCheckPicDetail::savePic() {
    auto record =
        imageSource()->objectAtIndex(static_cast<std::size_t>(std::max<long>(currentImageIndex(), 0)));
    if (!record || !record->image) {
        return;
    }
    // One copy, in the app's own album.
    kit::PhotoLibrary::saveImage(record->image, kSavedAlbum, [](const std::optional<kit::Error>& error) {
        // The callback captures nothing of the viewer, so the result is announced even if the
        // viewer has been closed meanwhile.
        kit::ToastCenter::defaultCenter().addToast(
            std::string(error ? "保存失败！请重试" : "已成功保存至/quenzo"));
    });
}

// Only asks; the request is sent from the confirming action, and cancelling leaves everything as
// it was.
void OrgDetailCheckPicDetail::clcikDeleteButton() {
    auto alert = kit::AlertController::alertController(std::string("提示"), std::string("确定要删除？"),
                                                       kit::AlertControllerStyle::Alert);
    alert->addAction(kit::AlertAction::actionWithTitle(std::string("取消"), kit::AlertActionStyle::Cancel));
    alert->addAction(kit::AlertAction::actionWithTitle(
        std::string("确定"), kit::AlertActionStyle::Default,
        kit::weakly(sharedAs<OrgDetailCheckPicDetail>(),
                    [](OrgDetailCheckPicDetail& me, kit::AlertAction&) { me.deletePost(); })));
    presentViewController(alert, true);
}

void OrgDetailCheckPicDetail::deletePost() {
    // Without a post id there is nothing to name in the request, so it ends here before the wait
    // indicator is shown.
    if (!model || !model->cellId) {
        return;
    }
    MyMBProgressHUD::show(std::string(kOrgWait));
    kit::Dictionary params;
    params.set("elegantId", kit::Value(*model->cellId));
    // A strong reference on purpose: the success handler keeps the viewer alive until the reply,
    // so `deleted` can still be called if the user closed it in between.
    auto me = sharedAs<OrgDetailCheckPicDetail>();
    const std::string postId = *model->cellId;
    orgGet(
        OrgRoutes::kElegantDel, params,
        [me, postId](const kit::Value& reply) {
            MyMBProgressHUD::hidden();
            // Success takes both an error code of 0 and a non-zero `data`. A reply with error 0
            // and `data` 0 counts as a failure: the message is shown and the viewer stays open.
            if (orgErrorOf(reply) == 0 && reply["data"].integerValue() != 0) {
                // The owner hears of the deletion before the viewer starts to close, so the post's
                // row can go while the fade is still running.
                if (me->deleted) {
                    me->deleted(postId);
                }
                me->handTap();
                return;
            }
            kit::ToastCenter::defaultCenter().addToast(std::string(kOrgDeleteFailed));
        },
        [](const kit::Error&) {
            kit::ToastCenter::defaultCenter().addToast(std::string(kOrgDeleteFailed));
            MyMBProgressHUD::hidden();
        });
}

// The one way out of the viewer: the back button, the Escape key, a finished delete and a memory
// warning all end here. `closing_` is never reset, so a second call during the half-second fade
// does nothing and the dismiss block runs once.
void OrgDetailCheckPicDetail::handTap() {
    if (closing_) {
        return;
    }
    closing_ = true;
    // The dismiss block makes the grid drop its reference to the viewer, so this one has to keep
    // the object alive until the completion handler has finished.
    auto self = sharedAs<OrgDetailCheckPicDetail>();
    auto root = view();
    kit::View::animate(
        0.5, [root] { root->setAlpha(0); },
        [self, root](bool) {
            if (self->dismissBlock) {
                // Moved into a local first, so the callable is no longer a member of the viewer
                // while it runs, and what it captured is released right after.
                auto block = std::move(self->dismissBlock);
                block();
            }
            root->removeFromSuperview();
        });
}

void OrgDetailCheckPicDetail::dismiisCurrent() {
    handTap();
}

// Low memory closes the viewer with the usual fade, after the base class has dealt with the
// warning.
void OrgDetailCheckPicDetail::didReceiveMemoryWarning() {
    CheckImgDetailViewController::didReceiveMemoryWarning();
    dismiisCurrent();
}

// ---- Picture grid ------------------------------------------------------------------------------

double PicScrollView::gridHeight(std::size_t pictures) {
    // Zero has to be answered first: in the last formula the unsigned `pictures - 1` would wrap
    // around.
    if (pictures == 0) {
        return 0;
    }
    if (pictures == 1) {
        // The lone tile is 200 points tall, but just its 150-point picture square counts towards
        // the row.
        return 150;
    }
    // Integer division rounds up to whole lines of 80 points plus a 5-point gap: 3 pictures give 2
    // / 3 + 1 = 1 line, 85 points; 4 give 3 / 3 + 1 = 2 lines, 170 points.
    return 85.0 * static_cast<double>((pictures - 1) / 3 + 1);
}

// Rebuilds the grid from nothing each time, as a reused row still carries the tiles of its former
// post. A null post leaves the grid empty. `content` is not touched, so the caller sets it.
void PicScrollView::setUIWithVO(const std::shared_ptr<OrgDetailDisplayModel>& post) {
    imageArray = post ? post->img : std::vector<std::string>();
    currentVO = post;
    // A copy of the list, since removing a tile changes the view's own list during the loop.
    const auto tiles = subviews();
    for (const auto& tile : tiles) {
        tile->removeFromSuperview();
    }
    const auto self = std::dynamic_pointer_cast<PicShowViewDelegate>(shared_from_this());
    for (std::size_t i = 0; i < imageArray.size(); ++i) {
        // A tile draws its picture as a square as wide as itself; the rest is its size line.
        const kit::Rect frame =
            imageArray.size() == 1
                ? kit::Rect(0, 0, 150, 200)
                : kit::Rect(85.0 * static_cast<double>(i % 3), 85.0 * static_cast<double>(i / 3), 80, 100);
        auto tile = PicShowView::initWithFrame(frame, imageArray[i], "");
        // The tile's place in `imageArray`, the same numbering `checkBigPic` expects.
        tile->index = static_cast<std::int32_t>(i);
        tile->delegate = self;
        addSubview(tile);
    }
}

void PicScrollView::checkBigPic(std::int32_t index) {
    // The sign is tested before the cast, so a negative index cannot pass as a large unsigned one.
    if (index < 0 || static_cast<std::size_t>(index) >= imageArray.size()) {
        return;
    }
    auto window = kit::Application::shared().keyWindow();
    if (!window) {
        return;
    }
    std::vector<std::shared_ptr<PictureRecord>> records;
    for (const auto& url : imageArray) {
        records.push_back(kit::create<PictureRecord>(url));
    }
    // The grid owns the viewer through `imageViewController`, so the viewer's callbacks hold the
    // grid weakly; the dismiss block then clears that member and lets the viewer go.
    auto viewer = kit::create<OrgDetailCheckPicDetail>(
        std::make_shared<PictureImageSource>(std::move(records)), index, content,
        kit::weakly(sharedAs<PicScrollView>(), [](PicScrollView& me) { me.imageViewController.reset(); }));
    // Both are set before `view()` is asked for, so that `viewDidLoad` finds the date and the role
    // it needs for its bar.
    viewer->model = currentVO;
    viewer->setOrgModel(orgModel);
    // Passes the id on rather than the post, because the row around this grid may have been
    // refilled with another post by then.
    viewer->deleted =
        kit::weakly(sharedAs<PicScrollView>(), [](PicScrollView& me, const std::string& postId) {
            if (me.postDeleted) {
                me.postDeleted(postId);
            }
        });
    // The window takes just the view, so this member is what keeps the controller alive while it
    // is on screen.
    imageViewController = viewer;
    auto root = viewer->view();
    // Made transparent before it joins the window; the animation at the end fades it in.
    root->setAlpha(0);
    // Shown over the window rather than presented: it is told it appears, so it loads its pages.
    viewer->beginAppearanceTransition(true, false);
    window->addSubview(root);
    viewer->endAppearanceTransition();
    kit::View::animate(0.5, [root] { root->setAlpha(1); });
}

// ---- Row ---------------------------------------------------------------------------------------

void DisplayCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    contentView()->setBackgroundColor(kit::Color::whiteColor());
    setBackgroundColor(kit::Color::whiteColor());
    publishTime = kit::create<kit::Label>();
    publishTime->setFont(kit::Font::systemFont(12));
    publishTime->setTextColor(orgHex("#666666"));
    contentView()->addSubview(publishTime);
    topTimeLabel = kit::create<kit::Label>();
    topTimeLabel->setFont(kit::Font::systemFont(11));
    topTimeLabel->setTextColor(kit::Color::grayColor());
    topTimeLabel->setBackgroundColor(orgHex("#F2F2F2"));
    topTimeLabel->setTextAlignment(kit::TextAlignment::Center);
    topTimeLabel->layer.cornerRadius = 5;
    // Clipping lets the corner radius cut the label's grey background.
    topTimeLabel->setClipsToBounds(true);
    contentView()->addSubview(topTimeLabel);
    leftLBottomLabel = kit::create<kit::Label>();
    leftLBottomLabel->setFont(kit::Font::systemFont(14));
    leftLBottomLabel->setNumberOfLines(2);
    orgFitLabel(leftLBottomLabel);
    contentView()->addSubview(leftLBottomLabel);
    picView = kit::create<PicScrollView>();
    contentView()->addSubview(picView);
    deleteBtn = kit::create<kit::Button>(kit::ButtonType::Custom);
    deleteBtn->setTitle(std::string("删除"));
    deleteBtn->titleLabel()->setFont(kit::Font::systemFont(13));
    deleteBtn->setTitleColor(orgHex("#999999"));
    deleteBtn->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<DisplayCell>(), [](DisplayCell& me, kit::Control&) { me.deleteBtnClicked(); }));
    contentView()->addSubview(deleteBtn);
    bottomSpace = kit::create<kit::View>();
    bottomSpace->setBackgroundColor(orgHex("#F2F2F2"));
    contentView()->addSubview(bottomSpace);
}

// The fixed parts take 93 points: 86 above the grid and 7 below it, of which the grey band fills
// the last 5. `caculateCellHeight` adds the same 93, so a change to one needs the other.
void DisplayCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const double height = contentView()->bounds().height();
    publishTime->setFrame(kit::Rect(12, 8, 90, 30));
    topTimeLabel->setFrame(kit::Rect(106, 14, 50, 18));
    deleteBtn->setFrame(kit::Rect(width - 56, 10, 44, 24));
    leftLBottomLabel->setFrame(kit::Rect(12, 42, width - 24, 40));
    // A row with four pictures is 93 + 170 = 263 points high, which leaves the grid its 170. The
    // lower limit of 0 covers a layout pass on a row that has no real height yet.
    picView->setFrame(kit::Rect(12, 86, width - 24, std::max(0.0, height - 93)));
    bottomSpace->setFrame(kit::Rect(0, height - 5, width, 5));
}

void DisplayCell::deleteBtnClicked() {
    if (auto host = delegate.lock()) {
        host->deleteAction(sharedAs<DisplayCell>());
    }
}

// Static, so the table can ask for a height without having a row. The text's 40 points are part of
// the 93 and are reserved even when the post has no text.
double DisplayCell::caculateCellHeight(const OrgDetailDisplayModel& post) {
    return 93 + PicScrollView::gridHeight(post.img.size());
}

void DisplayCell::setCellWithVO(const std::shared_ptr<OrgDetailDisplayModel>& post, bool canDelete) {
    displayModel_ = post;
    topTimeLabel->setText(post->times.value_or(""));
    leftLBottomLabel->setText(post->content.value_or(""));
    const std::string day = post->day.value_or("");
    // The day comes straight before the month, without a separator: day "12" and month "5" give
    // "125月". The larger, coloured day set below is what tells them apart.
    const std::string date = day + post->month.value_or("") + "月";
    kit::AttributedString text(date);
    // Two characters are enlarged for a two-character day, one for a shorter one and none if the
    // day is missing.
    const std::size_t large = day.size() == 2 ? 2 : (day.empty() ? 0 : 1);
    // A day with anything but digits keeps the plain style. Digits are one byte each, so the range
    // cannot end inside a character.
    if (large > 0 && day.find_first_not_of("0123456789") == std::string::npos) {
        kit::TextAttributes attributes;
        attributes.font = kit::Font::systemFont(24);
        attributes.foregroundColor = orgHex("#30CBB9");
        text.addAttributes(attributes, kit::Range{0, large});
    }
    publishTime->setAttributedText(text);
    picView->content = post->content.value_or("");
    picView->setUIWithVO(post);
    // Set both ways on each fill, because a reused row keeps the state of its last post.
    deleteBtn->setHidden(!canDelete);
    setNeedsLayout();
}

// ---- Year band ---------------------------------------------------------------------------------

std::shared_ptr<DispalySectionHeaderView> DispalySectionHeaderView::dispalySectionHeaderView() {
    return kit::create<DispalySectionHeaderView>(kit::Rect(0, 0, orgScreenWidth(), 20));
}

// Makes the parts without colours or font; `initUI` has to be called afterwards to give the band
// its look.
void DispalySectionHeaderView::didCreate() {
    kit::View::didCreate();
    leftLine = kit::create<kit::View>();
    rightLine = kit::create<kit::View>();
    centerLabel = kit::create<kit::Label>();
    centerLabel->setTextAlignment(kit::TextAlignment::Center);
    orgFitLabel(centerLabel);
    // The label is converted to a view pointer so that the braced list has one element type.
    for (const std::shared_ptr<kit::View>& part :
         {leftLine, rightLine, std::shared_ptr<kit::View>(centerLabel)}) {
        addSubview(part);
    }
}

void DispalySectionHeaderView::initUI() {
    leftLine->setBackgroundColor(orgHex("#CFCFCF"));
    rightLine->setBackgroundColor(orgHex("#CFCFCF"));
    centerLabel->setTextColor(orgHex("#CFCFCF"));
    centerLabel->setFont(kit::Font::systemFont(12));
    setBackgroundColor(kit::Color::lightGrayColor());
}

// At a width of 320 the left line runs from 12 to 122, the label from 124 to 196 and the right
// line from 198 to 308, which leaves 12 points free at both ends.
void DispalySectionHeaderView::layoutSubviews() {
    kit::View::layoutSubviews();
    const double width = bounds().width();
    leftLine->setFrame(kit::Rect(12, 10, width / 2 - 50, 1));
    rightLine->setFrame(kit::Rect(width / 2 + 38, 10, width / 2 - 50, 1));
    centerLabel->setFrame(kit::Rect(width / 2 - 36, 2, 72, 16));
}

// Nothing is removed from the list here; with no delegate the press has no effect.
void DisplayTableView::deleteAction(const std::shared_ptr<DisplayCell>& cell) {
    if (auto host = delegate.lock()) {
        host->deleteDisplayInfo(cell);
    }
}

// ---- The tab -----------------------------------------------------------------------------------

std::shared_ptr<DisplayTableView> DisplayTableView::displayTableView() {
    // The height of 300 is a starting value; `layoutSubviews` fits the table to whatever bounds
    // the tab is given.
    return kit::create<DisplayTableView>(kit::Rect(0, 0, orgScreenWidth(), 300));
}

void DisplayTableView::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(orgHex("#E7E7E7"));
    tableView = kit::create<kit::RefreshTableView>(bounds(), kit::TableViewStyle::Plain);
    tableView->setBackgroundColor(orgHex("#E7E7E7"));
    tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    tableView->showsVerticalScrollIndicator = false;
    auto self = sharedAs<DisplayTableView>();
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    onListPulls(
        *tableView, self, [](DisplayTableView& me) { me.loadCellData(); },
        [](DisplayTableView& me) { me.loadMoreCellData(); });
    addSubview(tableView);
    // Has to follow the creation of `tableView`, which `makeList` binds to the paged list.
    makeList();
    // The first call also creates the hint, so it is added after the table and starts hidden,
    // before any row count is known.
    emptyHint()->setHidden(true);
}

std::shared_ptr<EmptyHintView> DisplayTableView::emptyHint() {
    // Created once and kept, but attached to this view on every call.
    if (!emptyHint_) {
        emptyHint_ = EmptyHintView::emptyHintView();
    }
    addSubview(emptyHint_);
    return emptyHint_;
}

void DisplayTableView::layoutSubviews() {
    kit::View::layoutSubviews();
    tableView->setFrame(kit::Rect(0, 0, bounds().width(), bounds().height()));
    // Reads the member instead of calling `emptyHint()`, which would add a subview in the middle
    // of a layout pass.
    if (emptyHint_) {
        emptyHint_->setFrame(kit::Rect((orgScreenWidth() - 140) / 2, (bounds().height() - 60) / 2, 140, 60));
    }
}

void DisplayTableView::makeList() {
    PagedListSpec spec;
    spec.route = OrgRoutes::kElegantIndex;
    spec.rowsPath = {"data", "elegant"};
    // The server's total of posts is the end; a pull-up that finds it held asks nothing.
    spec.endRule = PagedEnd::RowsBelowTotal;
    spec.boundPath = {"data", "sum", "sum"};
    spec.sendFirstPage = true;
    // Page length says nothing about the end here, on the first page or later; the total read
    // through `boundPath` decides.
    spec.shortPageEnds = false;
    spec.firstPageEnds = false;
    spec.pullChecksBound = true;
    // The key behind `idOf`, by which `removePost` finds a post.
    spec.idKey = "id";
    list_ = kit::create<PagedList>(std::move(spec));
    list_->send = pagedSendThrough(&OriginizationWebTool::Org_GetRequest);
    // Adds the stored user id whatever the flag says.
    list_->decorate = [](kit::Dictionary& params, bool) { orgSetStored(params, "userId", "userIdNumber"); };
    bindPagedTable(list_->view, tableView);
    // Bound weakly, since the tab owns the list and a strong callback would keep both alive for
    // good.
    list_->view.reload = kit::weakly(sharedAs<DisplayTableView>(), &DisplayTableView::showRows);
}

// The models are rebuilt from all rows held before the reload, because the table's questions are
// answered from `displayModel` and not from the list.
void DisplayTableView::showRows() {
    displayModel = OrgDetailDisplayModel::listFromArray(kit::Value(kit::Array(list_->rows())));
    tableView->reloadData();
}

void DisplayTableView::loadCellData() {
    // The club is read at this moment, so a new `clubId` takes effect with the next first load.
    // `loadMoreCellData` sets no club of its own and relies on this having run.
    list_->mutableSpec().fixedParams = kit::Dictionary{{"clubId", kit::Value(clubId)}};
    list_->loadFirst(false);
}

void DisplayTableView::loadMoreCellData() {
    list_->loadMore();
}

bool DisplayTableView::canDelete(const OrgDetailDisplayModel& post) const {
    const OrgRole role = orgRoleOf(orgModel);
    if (orgRoleIsOfficer(role)) {
        return true;
    }
    if (role == OrgRole::Member) {
        const auto self = orgStored("userIdNumber");
        // The ids are compared as numbers, so "012" matches "12". The check for an empty id keeps
        // a post without an author from matching by way of the value 0.
        return self && post.userId &&
               kit::Value(*post.userId).integerValue() == kit::Value(*self).integerValue() &&
               !post.userId->empty();
    }
    return false;
}

void DisplayTableView::removePost(const std::string& postId) {
    // The table is rebuilt just when a row really went; an unknown id changes nothing.
    if (list_->removeWhere([&](const kit::Value& row) { return list_->idOf(row) == postId; }) > 0) {
        showRows();
    }
}

std::size_t DisplayTableView::sectionCount() const {
    // Section 0 is counted even if it has no posts. An empty list therefore still has one section,
    // for which the row count is asked and the hint brought up to date.
    return 1 + yearGroups(displayModel).size();
}

std::vector<std::shared_ptr<OrgDetailDisplayModel>>
DisplayTableView::postsInSection(std::size_t section) const {
    std::vector<std::shared_ptr<OrgDetailDisplayModel>> posts;
    const auto groups = yearGroups(displayModel);
    for (const auto& post : displayModel) {
        // With groups {3, 1}, section 1 takes the posts of group 3 and section 2 those of group 1.
        // The size test comes before the index, so section 3 yields no posts instead of reading
        // past the end. Posts of one group are gathered even if others stand between them, in list
        // order.
        const bool inSection = section == 0
                                   ? post->crsyear <= 0
                                   : section <= groups.size() && post->crsyear == groups[section - 1];
        if (inSection) {
            posts.push_back(post);
        }
    }
    return posts;
}

std::string DisplayTableView::yearOfSection(std::size_t section) const {
    const auto posts = postsInSection(section);
    // The band shows the `year` text of the section's first post, not the `crsyear` number that
    // formed the group.
    return section == 0 || posts.empty() ? std::string() : posts.front()->year.value_or("");
}

std::size_t DisplayTableView::numberOfSectionsInTableView(kit::TableView&) {
    return sectionCount();
}

std::size_t DisplayTableView::numberOfRowsInSection(kit::TableView&, std::size_t section) {
    // The hint depends on the whole list, not on the section asked about, so an empty section 0
    // alone does not bring it up.
    emptyHint()->setHidden(!displayModel.empty());
    return postsInSection(section).size();
}

std::shared_ptr<kit::TableViewCell> DisplayTableView::cellForRowAtIndexPath(kit::TableView& table,
                                                                            const kit::IndexPath& path) {
    const auto posts = postsInSection(path.section);
    if (path.row >= posts.size()) {
        return nullptr;
    }
    auto cell =
        std::dynamic_pointer_cast<DisplayCell>(table.dequeueReusableCellWithIdentifier(kDisplayRowId));
    if (!cell) {
        cell = kit::create<DisplayCell>(kit::TableViewCellStyle::Default, kDisplayRowId);
    }
    // The links and the right to delete are set on new and reused rows alike. The grid keeps the
    // club record it gets here, so a changed `orgModel` reaches the rows with the next reload.
    cell->delegate = std::static_pointer_cast<DisplayCellDelegate>(sharedAs<DisplayTableView>());
    cell->picView->orgModel = orgModel;
    cell->picView->postDeleted =
        kit::weakly(sharedAs<DisplayTableView>(),
                    [](DisplayTableView& me, const std::string& postId) { me.removePost(postId); });
    cell->setCellWithVO(posts[path.row], canDelete(*posts[path.row]));
    return cell;
}

std::optional<double> DisplayTableView::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    const auto posts = postsInSection(path.section);
    return path.row < posts.size() ? DisplayCell::caculateCellHeight(*posts[path.row]) : 0.0;
}

std::optional<double> DisplayTableView::heightForHeaderInSection(kit::TableView&, std::size_t section) {
    // The 20 points match the height `dispalySectionHeaderView` gives the band.
    return section == 0 ? 0.0 : 20.0;
}

std::shared_ptr<kit::View> DisplayTableView::viewForHeaderInSection(kit::TableView&, std::size_t section) {
    if (section == 0) {
        return nullptr;
    }
    auto band = DispalySectionHeaderView::dispalySectionHeaderView();
    // Colours and font come from this call, so a band that skipped it would keep the defaults.
    band->initUI();
    band->centerLabel->setText(yearOfSection(section));
    return band;
}

} // namespace pellak
