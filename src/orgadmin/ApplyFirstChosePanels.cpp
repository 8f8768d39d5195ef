/*
 * Builds two panels that show first-screened applicants as a horizontal strip of round pictures
 * under a header: one adds a notice to edit and send, the other an edit mode for the strip. Their
 * base class creates the common views, feeds the collection view from model_ and keeps the badge.
 * Button taps go to weakly held delegates; a delete tap passes from the item through its panel to
 * the panel's delegate, and modifyModelWithUserId() is what takes the row out. Frames created with
 * zero x or width get their real place in layoutSubviews().
 */
#include "orgadmin/ApplyFirstChosePanels.h"

#include "CoreLib/Color+Custom.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/ToastCenter.h"
#include "orgadmin/ApplicantRecords.h"
#include "widgets/ImageView+WebCache.h"

#include <algorithm>

namespace pellak {

namespace {

kit::Color panelHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

constexpr double kHeaderRow = 44;

} // namespace

HorizationCollectionLayout::HorizationCollectionLayout() {
    setScrollDirection(kit::CollectionViewScrollDirection::Horizontal);
}

// ---- Items ---------------------------------------------------------------------------------------

ApplyFirstChoseCell::ApplyFirstChoseCell() : kit::CollectionViewCell(kit::Rect(0, 0, kWidth, kHeight)) {}

void ApplyFirstChoseCell::didCreate() {
    kit::CollectionViewCell::didCreate();
    header = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 4, kWidth, kWidth));
    // The button is kWidth on each side, so half of that makes it round.
    header->layer.cornerRadius = kWidth / 2;
    header->setClipsToBounds(true);
    header->setBackgroundImage(kit::Image::named("user_head_defalut@2x.png"));
    contentView()->addSubview(header);
    nameLabel = kit::create<kit::Label>(kit::Rect(0, kWidth + 8, kWidth, 18));
    nameLabel->setFont(kit::Font::systemFont(11));
    nameLabel->setTextAlignment(kit::TextAlignment::Center);
    // A long name shrinks rather than losing its end.
    nameLabel->setAdjustsFontSizeToFitWidth(true);
    // With the font at 11, the text may shrink to about 6.6 points before it is cut.
    nameLabel->setMinimumScaleFactor(0.6);
    contentView()->addSubview(nameLabel);
}

void ApplyFirstChoseCell::prepareForReuse() {
    kit::CollectionViewCell::prepareForReuse();
    // Once the item waits for reuse, a late picture would belong to an applicant it no longer
    // shows.
    WebCache::cancelImageLoad(header);
}

// Accepts a null model and then shows the placeholder with an empty name. A missing header and an
// empty one are treated alike, and in both cases a running load is cancelled first so that it
// cannot overwrite the placeholder.
void ApplyFirstChoseCell::setModel(std::shared_ptr<OrgDetailOrgApplyModel> model) {
    model_ = std::move(model);
    const auto placeholder = kit::Image::named("user_head_defalut@2x.png");
    const std::string address = model_ && model_->header ? *model_->header : std::string();
    if (address.empty()) {
        WebCache::cancelImageLoad(header);
        header->setBackgroundImage(placeholder);
    } else {
        WebCache::setBackgroundImageWithURL(header, address, kit::ControlStateNormal, placeholder);
    }
    nameLabel->setText(model_ ? model_->name.value_or("") : std::string());
}

void ApplyFirstChoseEditCell::didCreate() {
    ApplyFirstChoseCell::didCreate();
    // Sits in the top right corner, ending at the item's right edge. It is added after the picture
    // and therefore lies above it and takes the taps there.
    deleteBtn = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(kWidth - 16, 0, 16, 16));
    deleteBtn->setTitle(std::string("×"));
    deleteBtn->setTitleColor(kit::Color::whiteColor());
    deleteBtn->setBackgroundColor(panelHex("#FD5056"));
    deleteBtn->titleLabel()->setFont(kit::Font::systemFont(12));
    deleteBtn->layer.cornerRadius = 8;
    // The item only reports the tap. It does not know its row's position or remove anything, so
    // the delegate has to find the applicant from the item.
    deleteBtn->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<ApplyFirstChoseEditCell>(), [](ApplyFirstChoseEditCell& me, kit::Control&) {
            if (auto delegate = me.delegate.lock()) {
                delegate->choseEditCellDeleteAction(me);
            }
        }));
    contentView()->addSubview(deleteBtn);
}

// ---- What both panels share ----------------------------------------------------------------------

void ApplyFirstChosePanel::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(kit::Color::whiteColor());
    firstChoseBtn = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(15, 6, 32, 32));
    firstChoseBtn->setImage(kit::Image::named("user_head_defalut@2x.png"));
    firstChoseBtn->layer.cornerRadius = 16;
    firstChoseBtn->setClipsToBounds(true);
    addSubview(firstChoseBtn);
    // The width stays 0 until a panel's own layoutSubviews() sets it, because the room left
    // depends on how many header buttons that panel shows.
    firstChoseLabel = kit::create<kit::Label>(kit::Rect(57, 11, 0, 22));
    firstChoseLabel->setText(std::string("已通过初次筛选"));
    firstChoseLabel->setFont(kit::Font::systemFont(14));
    firstChoseLabel->setTextColor(panelHex("#32CBBA"));
    addSubview(firstChoseLabel);
    editBtn = headerButton("编辑", "#32CBBA");
    saveBtn = headerButton("保存", "#32CBBA");
    moreBtn = headerButton("更多", "#32CBBA");

    collectionView = kit::create<kit::CollectionView>(kit::Rect(0, kHeaderRow, 0, stripHeight()),
                                                      kit::create<HorizationCollectionLayout>());
    const auto& layout = collectionView->collectionViewLayout();
    layout->setItemSize(kit::Size(ApplyFirstChoseCell::kWidth, ApplyFirstChoseCell::kHeight));
    layout->setMinimumLineSpacing(18);
    // Splits the height left over by one item equally above and below. What remains between the
    // insets is exactly one item high, so the items run in a single row and scroll sideways.
    const double vertical = (stripHeight() - ApplyFirstChoseCell::kHeight) / 2;
    layout->setSectionInset(kit::EdgeInsets(vertical, 15, vertical, 15));
    collectionView->registerClass<ApplyFirstChoseCell>(normalItemId());
    collectionView->registerClass<ApplyFirstChoseEditCell>(editItemId());
    collectionView->setBackgroundColor(kit::Color::whiteColor());
    collectionView->showsHorizontalScrollIndicator = false;
    collectionView->alwaysBounceVertical = false;
    // Both links are weak because the panel owns the collection view; strong ones would form a
    // cycle that keeps the two alive.
    collectionView->setDataSource(
        std::weak_ptr<kit::CollectionViewDataSource>(sharedAs<ApplyFirstChosePanel>()));
    collectionView->setDelegate(std::weak_ptr<kit::CollectionViewDelegate>(sharedAs<ApplyFirstChosePanel>()));
    addSubview(collectionView);

    // The badge on the picture button's corner: the number of listed applicants.
    const auto anchor = firstChoseBtn->frame();
    // Placed from the picture button's frame: with x 15, y 6 and width 32 the badge lands at x =
    // 32, y = 11. It is added to the panel and not to the button, whose clipping to a circle could
    // cut it.
    redCycle = kit::create<kit::Button>(kit::ButtonType::Custom,
                                        kit::Rect(anchor.x() + anchor.width() - 15, anchor.y() + 5, 13, 13));
    redCycle->layer.cornerRadius = 6.5;
    redCycle->setClipsToBounds(true);
    redCycle->setBackgroundColor(panelHex("#FD5056"));
    redCycle->setTitleColor(kit::Color::whiteColor());
    redCycle->titleLabel()->setFont(kit::Font::systemFont(14));
    redCycle->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    // The count starts at 14 points in a circle of 13, so longer numbers may shrink to 7.
    redCycle->titleLabel()->setMinimumScaleFactor(0.5);
    addSubview(redCycle);

    // Starts with an empty list, so the badge is hidden until setModel() brings rows. setModel()
    // may also store null, which is why the readers of model_ check it.
    model_ = std::make_shared<ApplicantRows>();
    updateRedCycle();
}

// Creates the button at x = 0 and adds it at once. A panel that shows it must place it in
// layoutSubviews(), or it stays at the left edge over the picture.
std::shared_ptr<kit::Button> ApplyFirstChosePanel::headerButton(const char* title, const char* color) {
    auto button = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 6, 44, 30));
    button->setTitle(std::string(title));
    button->setTitleColor(panelHex(color));
    button->titleLabel()->setFont(kit::Font::systemFont(14));
    addSubview(button);
    return button;
}

void ApplyFirstChosePanel::layoutSubviews() {
    kit::View::layoutSubviews();
    collectionView->setFrame(kit::Rect(0, kHeaderRow, bounds().width(), stripHeight()));
}

// Keeps the caller's list itself, not a copy: rows erased later by modifyModelWithUserId() vanish
// for everyone who holds the same pointer. A null list shows an empty strip.
void ApplyFirstChosePanel::setModel(std::shared_ptr<ApplicantRows> model) {
    model_ = std::move(model);
    updateRedCycle();
    collectionView->reloadData();
}

void ApplyFirstChosePanel::updateRedCycle() {
    const std::size_t count = model_ ? model_->size() : 0;
    // At zero the badge is hidden and its old title left alone; the next count above zero writes a
    // new one.
    redCycle->setHidden(count == 0);
    if (count > 0) {
        redCycle->setTitle(kit::format("%ld", static_cast<long>(count)));
    }
}

// Takes one applicant out of the strip. Only the first row with this id goes, and a null list or
// an unknown id ends the call without a reload or a notification.
void ApplyFirstChosePanel::modifyModelWithUserId(const std::string& userId) {
    if (!model_) {
        return;
    }
    // Ids are compared as text, so a row that carries its id as a number can still match.
    auto found = std::find_if(model_->begin(), model_->end(),
                              [&](const kit::Value& row) { return row["userId"].stringValue() == userId; });
    if (found == model_->end()) {
        return;
    }
    model_->erase(found);
    collectionView->reloadData();
    updateRedCycle();
    // Posted last, when list, strip and badge already agree, so an observer that looks at the
    // panel finds the new state.
    kit::NotificationCenter::defaultCenter().post(ClubNotes::kApplyRefresh);
}

std::size_t ApplyFirstChosePanel::numberOfItemsInSection(kit::CollectionView&, std::size_t) {
    return model_ ? model_->size() : 0;
}

std::shared_ptr<kit::CollectionViewCell>
ApplyFirstChosePanel::cellForItemAtIndexPath(kit::CollectionView& view, const kit::IndexPath& path) {
    // Chooses the item class for this request: the two kinds are registered under separate
    // identifiers, so an item with a delete button is not handed out where a plain one is wanted.
    // A change of mode thus needs a reload to show.
    const bool removable = removableItems();
    auto cell = view.dequeueReusableCellWithReuseIdentifier(removable ? editItemId() : normalItemId(), path);
    auto item = std::dynamic_pointer_cast<ApplyFirstChoseCell>(cell);
    // The list is shared and may have become shorter since the strip last counted it; an index
    // past its end returns the item unfilled instead of reading outside the list.
    if (!item || !model_ || path.item() >= model_->size()) {
        return cell;
    }
    item->setModel(OrgDetailOrgApplyModel::fromDictionary((*model_)[path.item()]));
    if (auto edit = std::dynamic_pointer_cast<ApplyFirstChoseEditCell>(item)) {
        // Set each time an item is handed out, as a new item has no delegate yet. Weak, since the
        // panel already holds the item through the collection view.
        edit->delegate = std::weak_ptr<ApplyFirstChoseEditCellDelegate>(sharedAs<ApplyFirstChosePanel>());
    }
    return cell;
}

// ---- The quick-notice panel ----------------------------------------------------------------------

std::shared_ptr<ApplyFirstChoseSendMsg> ApplyFirstChoseSendMsg::applyFirstChoseSendMsg() {
    return kit::create<ApplyFirstChoseSendMsg>();
}

void ApplyFirstChoseSendMsg::didCreate() {
    // Must come first: it creates the header buttons and the strip that the lines below change.
    ApplyFirstChosePanel::didCreate();
    // Edit and save belong to the grid; here nothing shows them.
    editBtn->setHidden(true);
    saveBtn->setHidden(true);
    isEditClicked = false;
    moreBtn->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<ApplyFirstChoseSendMsg>(), [](ApplyFirstChoseSendMsg& me, kit::Control&) {
            if (auto delegate = me.delegate.lock()) {
                delegate->sendMsgMoreBtnAction(me);
            }
        }));

    inputTextView = kit::create<kit::TextView>(kit::Rect(15, 124, 0, 90));
    inputTextView->layer.borderWidth = 1;
    inputTextView->layer.borderColor = panelHex("#E3E3E3");
    inputTextView->setFont(kit::Font::systemFont(13));
    // The invitation the officer edits before sending.
    inputTextView->setText(std::string(kInvitation));
    inputTextView->delegate = std::weak_ptr<kit::TextViewDelegate>(sharedAs<ApplyFirstChoseSendMsg>());
    addSubview(inputTextView);
    textCountLabel = kit::create<kit::Label>(kit::Rect(15, 224, 80, 20));
    textCountLabel->setFont(kit::Font::systemFont(12));
    textCountLabel->setTextColor(panelHex("#999999"));
    // Counts the prepared invitation with the same measure that shouldChangeTextInRange() uses, so
    // the counter is right before the first key press.
    textCountLabel->setText(
        kit::format("%ld/80", static_cast<long>(kit::text::length16(inputTextView->text()))));
    addSubview(textCountLabel);
    sendBtn = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 222, 80, 36));
    sendBtn->setTitle(std::string("发送"));
    sendBtn->setTitleColor(kit::Color::whiteColor());
    sendBtn->setBackgroundColor(panelHex("#56C5FD"));
    sendBtn->titleLabel()->setFont(kit::Font::systemFont(15));
    sendBtn->layer.cornerRadius = 4;
    sendBtn->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<ApplyFirstChoseSendMsg>(), [](ApplyFirstChoseSendMsg& me, kit::Control&) {
            if (auto delegate = me.delegate.lock()) {
                delegate->sendQuickMsg(me);
            }
        }));
    addSubview(sendBtn);
}

// Places what depends on the width; the counter label is left where it was created. At width 375
// the title gets 228, while "more" starts at 316 and "send" at 280, both ending at 360, 15 short
// of the edge.
void ApplyFirstChoseSendMsg::layoutSubviews() {
    ApplyFirstChosePanel::layoutSubviews();
    const double width = bounds().width();
    firstChoseLabel->setFrame(kit::Rect(57, 11, std::max(0.0, width - 57 - 90), 22));
    moreBtn->setFrame(kit::Rect(width - 59, 7, 44, 30));
    inputTextView->setFrame(kit::Rect(15, 124, std::max(0.0, width - 30), 90));
    sendBtn->setFrame(kit::Rect(width - 95, 222, 80, 36));
}

// Passes the tap on together with this panel, so the owner knows which strip to update. The row
// stays until the owner calls modifyModelWithUserId().
void ApplyFirstChoseSendMsg::choseEditCellDeleteAction(ApplyFirstChoseEditCell& item) {
    if (auto owner = delegate.lock()) {
        owner->choseEditCellDeleteBtnClicked(item, *this);
    }
}

bool ApplyFirstChoseSendMsg::shouldChangeTextInRange(kit::TextView& textView, kit::Range range,
                                                     const std::string& replacement) {
    // A change that begins past the limit says so and leaves the counter as it was; any other
    // shows the length the text will have. The text may grow past the limit all the same.
    if (range.location > kLimit) {
        kit::ToastCenter::defaultCenter().addToast(std::string(kTooLong));
        return true;
    }
    const std::size_t now = kit::text::length16(textView.text());
    // Runs before the text changes, so the new length is worked out: old length minus the replaced
    // part plus the new text. Replacing 5 of 70 with 12 shows 77/80. The std::min keeps the
    // unsigned subtraction from wrapping when the range is longer than the text.
    const std::size_t after = now - std::min(range.length, now) + kit::text::length16(replacement);
    textCountLabel->setText(kit::format("%ld/80", static_cast<long>(after)));
    return true;
}

// ---- The grid panel ------------------------------------------------------------------------------

std::shared_ptr<ApplyFirstChoseSecond> ApplyFirstChoseSecond::applyFirstChoseSecond() {
    return kit::create<ApplyFirstChoseSecond>();
}

void ApplyFirstChoseSecond::didCreate() {
    ApplyFirstChosePanel::didCreate();
    quickInfoBtn = headerButton("快捷通知", "#59C6FF");
    // Edit and save share one place in the header, so exactly one of them is visible at a time;
    // isEditClicked has to be false while edit is the one shown.
    saveBtn->setHidden(true);
    editBtn->setHidden(false);
    isEditClicked = false;
    editBtn->addTarget(kit::ControlEventTouchUpInside,
                       kit::weakly(sharedAs<ApplyFirstChoseSecond>(),
                                   [](ApplyFirstChoseSecond& me, kit::Control&) { me.editBtnAction(); }));
    saveBtn->addTarget(kit::ControlEventTouchUpInside,
                       kit::weakly(sharedAs<ApplyFirstChoseSecond>(),
                                   [](ApplyFirstChoseSecond& me, kit::Control&) { me.saveBtnAction(); }));
    quickInfoBtn->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<ApplyFirstChoseSecond>(), [](ApplyFirstChoseSecond& me, kit::Control&) {
            if (auto delegate = me.delegate.lock()) {
                // Unlike the other reports of this panel, this one carries no argument.
                delegate->quickInfoBtnAciton();
            }
        }));
    moreBtn->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<ApplyFirstChoseSecond>(), [](ApplyFirstChoseSecond& me, kit::Control&) {
            if (auto delegate = me.delegate.lock()) {
                delegate->firstChoseMoreBtnAction(me);
            }
        }));
    collectionView->reloadData();
}

void ApplyFirstChoseSecond::layoutSubviews() {
    ApplyFirstChosePanel::layoutSubviews();
    const double width = bounds().width();
    // The 175 kept free covers the three buttons on the right. At width 375 the title ends at 200,
    // the notice button runs from 205 to 269, edit or save from 271 to 315, and "more" from 316 to
    // 360.
    firstChoseLabel->setFrame(kit::Rect(57, 11, std::max(0.0, width - 57 - 175), 22));
    quickInfoBtn->setFrame(kit::Rect(width - 170, 7, 64, 30));
    editBtn->setFrame(kit::Rect(width - 104, 7, 44, 30));
    saveBtn->setFrame(kit::Rect(width - 104, 7, 44, 30));
    moreBtn->setFrame(kit::Rect(width - 59, 7, 44, 30));
}

// The flag is set before the reload, because the reload asks for the items anew and
// removableItems() is consulted for each of them.
void ApplyFirstChoseSecond::editBtnAction() {
    isEditClicked = true;
    editBtn->setHidden(true);
    saveBtn->setHidden(false);
    collectionView->reloadData();
}

// Leaves edit mode and sends nothing: each delete tap was already reported when it happened, so no
// removals are waiting here to be stored.
void ApplyFirstChoseSecond::saveBtnAction() {
    isEditClicked = false;
    editBtn->setHidden(false);
    saveBtn->setHidden(true);
    collectionView->reloadData();
}

// The counterpart of the notice panel's handler, with a delegate method of its own, so one owner
// can serve both panels and tell their delete taps apart.
void ApplyFirstChoseSecond::choseEditCellDeleteAction(ApplyFirstChoseEditCell& item) {
    if (auto owner = delegate.lock()) {
        owner->choseSecondEditCellDeleteBtnClicked(item, *this);
    }
}

} // namespace pellak
