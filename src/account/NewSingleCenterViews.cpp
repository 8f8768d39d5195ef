/*
 * Builds the head area, the wallet and order panels, the module tile, the address row and the tile
 * grid of the user centre. Apart from the grid, the views place their subviews in didCreate from
 * the frame they were made with, so the final size has to be known at creation; no code here lays
 * them out again. The head area fills itself from the stored user, while the wallet amounts are
 * left without text and the order counts start at "0". The grid works on demand: a reload takes
 * its measures from the data source and its tiles from the delegate, sets its own height, reports
 * back and then draws the dividing lines.
 */
#include "account/NewSingleCenterViews.h"

#include "CoreLib/Color+Custom.h"
#include "account/AccountUI.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "util/PellakUitlCommon.h"
#include "widgets/ImageView+WebCache.h"

namespace pellak {

namespace {

kit::Color centreColor(const char* hex) {
    return Custom::colorWithHexString(kit::Value(hex));
}

// The panels' title style: content at the left, picture inset 10, title inset 15, grey title.
std::shared_ptr<kit::Button> titleStyleButton(const kit::Rect& frame, const char* title, const char* image) {
    auto button = kit::Button::buttonWithType(kit::ButtonType::Custom);
    button->setFrame(frame);
    button->contentHorizontalAlignment = kit::ContentHorizontalAlignment::Left;
    button->setImageEdgeInsets(kit::EdgeInsets(0, 10, 0, 0));
    button->setTitleEdgeInsets(kit::EdgeInsets(0, 15, 0, 0));
    button->setTitleColor(centreColor("666666"));
    button->setTitle(std::string(title));
    button->setImage(kit::Image::named(image));
    // A title longer than the room beside the picture (a narrow screen) shrinks rather than cut.
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    button->titleLabel()->setMinimumScaleFactor(0.6);
    return button;
}

// The wallet's amounts: right-aligned, shrinking to fit the room beside their titles.
std::shared_ptr<kit::Label> amountLabel(const kit::Rect& frame) {
    auto label = kit::create<kit::Label>(frame);
    label->setTextAlignment(kit::TextAlignment::Right);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    return label;
}

std::shared_ptr<kit::Label> centreLabel(const kit::Rect& frame, double size, const kit::Color& color,
                                        kit::TextAlignment alignment = kit::TextAlignment::Center) {
    auto label = kit::create<kit::Label>(frame);
    label->setFont(kit::Font::systemFont(size));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    return label;
}

std::shared_ptr<kit::View> lineView(const kit::Rect& frame) {
    auto line = kit::create<kit::View>(frame);
    line->setBackgroundColor(centreColor("e3e1e2"));
    return line;
}

} // namespace

// ---- Head ----------------------------------------------------------------------------------------

NewSingleCenterHeadView::NewSingleCenterHeadView(const kit::Rect& frame) : kit::View(frame) {}

// The order matters: the name labels take their top from nickNameLable's bottom edge, so that
// label has to exist before realNameLable() is first called.
void NewSingleCenterHeadView::didCreate() {
    kit::View::didCreate();
    const double w = frame().width();
    headBackView = kit::create<kit::ImageView>(frame());
    headBackView->setImage(kit::Image::named("newsinglecenterheadviewback"));
    addSubview(headBackView);
    settingButton = kit::Button::buttonWithType(kit::ButtonType::Custom);
    // With a width of 320 the button is 40 square at x = 260, which leaves 20 free at the right.
    settingButton->setFrame(kit::Rect(w - w / 8 - 20, 40, w / 8, w / 8));
    settingButton->setImage(kit::Image::named("setting"));
    addSubview(settingButton);
    headView = kit::Button::buttonWithType(kit::ButtonType::Custom);
    const auto centre = frame().center();
    headView->setFrame(kit::Rect(centre.x - w / 10, centre.y - w / 10, w / 5, w / 5));
    WebCache::setImageWithURL(headView, account::storedText("headImg"), kit::ControlStateNormal,
                              kit::Image::named("login_head_Image"));
    // w / 10 is half the side of the w / 5 button, so the two have to change together.
    PellakUitlCommon::setFlat(headView, w / 10, kit::Color::whiteColor(), 2);
    addSubview(headView);
    nickNameLable =
        centreLabel(kit::Rect(10, headView->frame().maxY(), w - 20, 40), 17, kit::Color::whiteColor());
    nickNameLable->setText(account::storedOptional("nickName"));
    addSubview(nickNameLable);
    addSubview(realNameLable());
    addSubview(authonLable());
}

// The first call to either accessor makes both labels from one reading of the defaults, so the
// name and its mark belong together. The accessor does not add the label to the view; the caller
// does that.
std::shared_ptr<kit::Label> NewSingleCenterHeadView::realNameLable() {
    if (!realNameLable_) {
        makeNameLabels(account::storedOptional("name"),
                       kit::UserDefaults::standard().objectForKey("authed").boolValue());
    }
    return realNameLable_;
}

std::shared_ptr<kit::Label> NewSingleCenterHeadView::authonLable() {
    if (!authonLable_) {
        makeNameLabels(account::storedOptional("name"),
                       kit::UserDefaults::standard().objectForKey("authed").boolValue());
    }
    return authonLable_;
}

// Makes only the labels that are missing, so name and authed have no effect on a label that
// already exists. nickNameLable must have been made before.
void NewSingleCenterHeadView::makeNameLabels(const std::optional<std::string>& name, bool authed) {
    if (!realNameLable_) {
        realNameLable_ = centreLabel(kit::Rect(), 17, kit::Color::whiteColor());
        realNameLable_->setText(name);
        // The label is measured first because its x depends on its width: its right edge is to end
        // 2.5 left of the middle. In a 320 wide head, a name 60 wide starts at 97.5 and ends at
        // 157.5.
        realNameLable_->sizeToFit();
        const auto size = realNameLable_->frame().size;
        realNameLable_->setFrame(kit::Rect(frame().width() / 2 - size.width - 2.5,
                                           nickNameLable->frame().maxY(), size.width, size.height));
    }
    if (!authonLable_) {
        // The mark starts 5 after the name and takes its height, so the name's frame has to be
        // final here. With the name ending at 157.5 it starts at 162.5, which puts the gap evenly
        // around the middle at 160.
        const auto nameFrame = realNameLable_->frame();
        authonLable_ = centreLabel(
            kit::Rect(nameFrame.maxX() + 5, nickNameLable->frame().maxY(), 50, nameFrame.height()), 15,
            centreColor("EAE012"));
        authonLable_->setText(std::string(authed ? "已认证" : "未认证"));
        PellakUitlCommon::setFlat(authonLable_, 5, centreColor("EAE012"), 1);
    }
}

void NewSingleCenterHeadView::showNoUser() {
    WebCache::setImageWithURL(headView, std::string(), kit::ControlStateNormal,
                              kit::Image::named("login_head_Image"));
    nickNameLable->setText(std::nullopt);
    // The old labels have to leave the view before they are dropped: the view holds its subviews
    // itself and would go on showing them beside the new ones. Either may be null if the labels
    // were dropped before.
    for (const auto& label : {realNameLable_, authonLable_}) {
        if (label) {
            label->removeFromSuperview();
        }
    }
    dropNameLabels();
    // Called directly, not through the accessors, because those would fill the labels from the
    // defaults again.
    makeNameLabels(std::nullopt, false);
    addSubview(realNameLable_);
    addSubview(authonLable_);
}

// Only forgets the labels. One that is still in the view stays visible until the caller removes
// it.
void NewSingleCenterHeadView::dropNameLabels() {
    realNameLable_.reset();
    authonLable_.reset();
}

// ---- Wallet and order panels ---------------------------------------------------------------------

NewSingleCenterWalletView::NewSingleCenterWalletView(const kit::Rect& frame) : kit::View(frame) {}

void NewSingleCenterWalletView::didCreate() {
    kit::View::didCreate();
    const double w = frame().width();
    const double h = frame().height();
    const double r = (2 * h / 3 - 1) / 2;
    titleButton = titleStyleButton(kit::Rect(0, 0, w, h / 3), "钱包", "wallet");
    addSubview(titleButton);
    lineLable = lineView(kit::Rect(3, titleButton->frame().maxY(), w - 6, 1));
    addSubview(lineLable);
    cashButton = titleStyleButton(kit::Rect(0, lineLable->frame().maxY(), 105, r), "现金：", "ic_mine_cash");
    addSubview(cashButton);
    // The amount begins where the 105 wide title ends and stops 7 short of the right edge: from
    // 105 to 313 in a panel 320 wide.
    cashLable = amountLabel(kit::Rect(cashButton->frame().maxX(), lineLable->frame().maxY(), w - 105 - 7, r));
    addSubview(cashLable);
    qmBiButton = titleStyleButton(kit::Rect(0, cashButton->frame().maxY(), 105, r), "Quolmi币：", "slice1");
    addSubview(qmBiButton);
    qmBiLable =
        amountLabel(kit::Rect(qmBiButton->frame().maxX(), cashButton->frame().maxY(), w - 105 - 7, r));
    addSubview(qmBiLable);
}

NewSingleCenterOrderView::NewSingleCenterOrderView(const kit::Rect& frame) : kit::View(frame) {}

void NewSingleCenterOrderView::didCreate() {
    kit::View::didCreate();
    const double w = frame().width();
    const double h = frame().height();
    const double r = (2 * h / 3 - 1) / 2;
    // Two columns and the 1 wide line between them fill the width exactly: 159.5 + 1 + 159.5 for
    // 320.
    const double c = w / 2 - 0.5;
    titleButton = titleStyleButton(kit::Rect(0, 0, w, h / 3), "订单", "notepad");
    addSubview(titleButton);
    lineLable = lineView(kit::Rect(3, titleButton->frame().maxY(), w - 6, 1));
    addSubview(lineLable);
    const double top = lineLable->frame().maxY();
    emptyNumLable1 = centreLabel(kit::Rect(0, top, c, r), 17, kit::Color::redColor());
    emptyNumLable1->setText(std::string("0"));
    addSubview(emptyNumLable1);
    emptyTipsLable1 =
        centreLabel(kit::Rect(0, emptyNumLable1->frame().maxY(), c, r), 17, centreColor("999999"));
    emptyTipsLable1->setText(std::string("待支付"));
    addSubview(emptyTipsLable1);
    // The line starts 10 below the upper one and ends 12 above the bottom. At a height of 150, top
    // is 51, so it runs from 61 to 138.
    lineLable2 = lineView(kit::Rect(emptyNumLable1->frame().maxX(), top + 10, 1, h - top - 22));
    addSubview(lineLable2);
    emptyNumLable2 =
        centreLabel(kit::Rect(lineLable2->frame().maxX(), top, c, r), 17, kit::Color::redColor());
    emptyNumLable2->setText(std::string("0"));
    addSubview(emptyNumLable2);
    emptyTipsLable2 = centreLabel(kit::Rect(lineLable2->frame().maxX(), emptyNumLable1->frame().maxY(), c, r),
                                  17, centreColor("999999"));
    emptyTipsLable2->setText(std::string("待收货"));
    addSubview(emptyTipsLable2);
}

// ---- Tile and address row ------------------------------------------------------------------------

NewSingleCenterModuleView::NewSingleCenterModuleView(const kit::Rect& frame) : kit::View(frame) {}

// The picture's top follows the height and its side follows the width, but the two texts and their
// gaps take a fixed 46 below it. For everything to fit, 0.13 * h + w / 3 + 46 must not exceed h; a
// tile 120 wide needs a height of about 99.
void NewSingleCenterModuleView::didCreate() {
    kit::View::didCreate();
    const double w = frame().width();
    const double h = frame().height();
    moduleImageView = kit::create<kit::ImageView>(kit::Rect(w / 3, 0.13 * h, w / 3, w / 3));
    addSubview(moduleImageView);
    titleLable =
        centreLabel(kit::Rect(0, moduleImageView->frame().maxY() + 5, w, 18), 17, centreColor("666666"));
    addSubview(titleLable);
    mineActiveLable =
        centreLabel(kit::Rect(0, titleLable->frame().maxY() + 7, w, 16), 16, centreColor("999999"));
    addSubview(mineActiveLable);
}

NewSingleCenterShouHuoDiZhiView::NewSingleCenterShouHuoDiZhiView(const kit::Rect& frame) : kit::View(frame) {}

void NewSingleCenterShouHuoDiZhiView::didCreate() {
    kit::View::didCreate();
    width = frame().width();
    const double h = frame().height();
    title = titleStyleButton(kit::Rect(0, 0, width, h), "收货地址", "Forma1");
    title->titleLabel()->setFont(kit::Font::systemFont(16));
    addSubview(title);
    auto arrow = kit::Image::named("UserInfoRight");
    // Without the picture the size is zero, so the image view is still made but takes no room.
    const kit::Size size = arrow ? arrow->size() : kit::Size(0, 0);
    jianTouImageView = kit::create<kit::ImageView>(
        kit::Rect(width - 10 - size.width, (h - size.height) / 2, size.width, size.height));
    jianTouImageView->setImage(arrow);
    addSubview(jianTouImageView);
}

// ---- Grid ----------------------------------------------------------------------------------------

void NewSingleCenterListView::relodNewSingleCenterListView() {
    // If the data source is gone, the count, size and columns of the last reload stay in use.
    if (auto source = datasource.lock()) {
        moduleviewcount = source->NewSingleCenterModuleViewCount();
        moduleviewsize = source->NewSingleCenterModuleViewSize();
        colunmNumber = source->NewSingleCenterListViewColunmNumber();
    }
    // A copy of the list, since removing a view changes the grid's own. It holds tiles and lines
    // alike, so both are built anew.
    const auto old = subviews();
    for (const auto& view : old) {
        view->removeFromSuperview();
    }
    // Tiles come first because addLine measures the height set there. The delegate is therefore
    // told of the reload before the lines exist, and must not simply start another reload from
    // that call, as it would never end.
    addSingleModuleView();
    addLine();
}

void NewSingleCenterListView::addSingleModuleView() {
    const double tw = moduleviewsize.width;
    const double th = moduleviewsize.height;
    // At least one column, which keeps the division and remainder below from dividing by zero.
    const std::int64_t n = colunmNumber > 0 ? colunmNumber : 1;
    double lastTop = 0;
    for (std::int64_t i = 0; i < moduleviewcount; ++i) {
        auto maker = delegate.lock();
        if (!maker) {
            return; // no tiles can be made: the grid keeps its height and reports nothing
        }
        auto tile = maker->NewSingleCenterListView(*this, i);
        // A missing tile leaves its cell empty; later tiles keep the places their index gives
        // them.
        if (!tile) {
            continue;
        }
        // With 3 columns and tiles 100 high, index 6 lands in row 2, column 0, at top 200. Seven
        // tiles thus give a grid 300 high.
        lastTop = static_cast<double>(i / n) * th;
        // This places the tile but does not rearrange a NewSingleCenterModuleView's contents, so
        // the delegate should make it at moduleviewsize from the start.
        tile->setFrame(kit::Rect(static_cast<double>(i % n) * tw, lastTop, tw, th));
        addSubview(tile);
    }
    auto f = frame();
    // lastTop moves only for tiles really added, so empty cells at the end add no row. With no
    // tiles at all the grid is still one tile high.
    setFrame(kit::Rect(f.x(), f.y(), f.width(), lastTop + th));
    if (auto maker = delegate.lock()) {
        maker->NewSingleCenterListViewReloadDone();
    }
}

void NewSingleCenterListView::addLine() {
    const double tw = moduleviewsize.width;
    const double th = moduleviewsize.height;
    const double g = frame().height();
    const double v = frame().width();
    const std::int64_t n = colunmNumber;
    // Rounds up so that a part-filled last row counts: 7 tiles in 3 columns give 2 + 1 = 3 rows.
    // Without columns it is 0.
    rowNumber = n > 0 ? moduleviewcount / n + (moduleviewcount % n ? 1 : 0) : 0;
    auto addLineView = [this](const kit::Rect& rect) {
        auto line = lineView(rect);
        line->setAlpha(0.8);
        addSubview(line);
    };
    // Lines go only between columns, two for three columns, and stop 10 short of the top and
    // bottom. A single column gets none.
    for (std::int64_t i = 1; n >= 2 && i < n; ++i) {
        addLineView(kit::Rect(static_cast<double>(i) * (tw - 0.75), 10, 1.5, g - 20));
    }
    // The same between rows, 10 short of each side.
    for (std::int64_t i = 1; rowNumber >= 2 && i < rowNumber; ++i) {
        addLineView(kit::Rect(10, static_cast<double>(i) * (th - 0.75), v - 20, 1.5));
    }
}

} // namespace pellak
