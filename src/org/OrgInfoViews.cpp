/*
 * Shows a club's type, parent organisation and introduction in a table with a single row, or with
 * none while there is no record. Setting a record on the tab reloads the table, and the row's
 * height and content then come from that record. The edit button appears for officers alone; its
 * tap goes from the cell to the tab and on to the tab's delegate.
 */
#include "org/OrgInfoViews.h"

#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "org/OrgCommon.h"
#include "org/OrgModels.h"

namespace pellak {

namespace {

std::shared_ptr<kit::Label> infoLabel(double size, const char* colour) {
    auto label = kit::create<kit::Label>();
    label->setFont(kit::Font::systemFont(size));
    label->setTextColor(orgHex(colour));
    return label;
}

} // namespace

void InfoCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    contentView()->setBackgroundColor(kit::Color::whiteColor());
    setBackgroundColor(kit::Color::whiteColor());
    groupInfoLine = kit::create<kit::View>();
    groupInfoLine->setBackgroundColor(orgHex("#32CBBA"));
    contentView()->addSubview(groupInfoLine);
    orgInfoTitle = infoLabel(14, "#999999");
    orgInfoTitle->setText(std::string("社团信息"));
    typeTitle = infoLabel(13, "#999999");
    typeTitle->setText(std::string("类型"));
    orgTitle = infoLabel(13, "#999999");
    orgTitle->setText(std::string("所属组织"));
    infroduceTitle = infoLabel(13, "#999999");
    infroduceTitle->setText(std::string("简介"));
    typeLabel = infoLabel(13, "#333333");
    orgLabel = infoLabel(13, "#333333");
    introduceLabel = infoLabel(12, "#333333");
    // Zero lifts the limit on lines, so the introduction can wrap over the height that
    // layoutSubviews gives it.
    introduceLabel->setNumberOfLines(0);
    for (const auto& label : {typeLabel, orgLabel}) {
        orgFitLabel(label);
    }
    for (const auto& label :
         {orgInfoTitle, typeTitle, orgTitle, infroduceTitle, typeLabel, orgLabel, introduceLabel}) {
        contentView()->addSubview(label);
    }
    editBtn = kit::create<kit::Button>(kit::ButtonType::Custom);
    editBtn->setTitle(std::string("编辑"));
    editBtn->titleLabel()->setFont(kit::Font::systemFont(13));
    editBtn->setTitleColor(orgHex("#32CBBA"));
    // The cell owns the button, so the handler takes the cell weakly; a strong pointer would keep
    // both alive.
    editBtn->addTarget(kit::ControlEventTouchUpInside,
                       kit::weakly(sharedAs<InfoCell>(), [](InfoCell& me, kit::Control&) {
                           if (auto owner = me.delegate.lock()) {
                               owner->edtiBtnAction(me);
                           }
                       }));
    // Stays hidden until setModel has seen an officer's role.
    editBtn->setHidden(true);
    contentView()->addSubview(editBtn);
}

void InfoCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    // The values start at 92 and leave 12 points at the right: at a width of 320 they are 216 wide
    // and end at 308, where the edit button ends too.
    groupInfoLine->setFrame(kit::Rect(12, 12, 3, 16));
    orgInfoTitle->setFrame(kit::Rect(20, 10, 120, 20));
    editBtn->setFrame(kit::Rect(width - 56, 8, 44, 24));
    typeTitle->setFrame(kit::Rect(20, 40, 70, 18));
    typeLabel->setFrame(kit::Rect(92, 40, width - 104, 18));
    orgTitle->setFrame(kit::Rect(20, 64, 70, 18));
    orgLabel->setFrame(kit::Rect(92, 64, width - 104, 18));
    infroduceTitle->setFrame(kit::Rect(20, 88, 70, 18));
    // Without a record 20 points stand in, the same value that heightFor uses; the two must agree,
    // or the text would not fit its row.
    const double introduce = model_ ? model_->introduceHeight() : 20;
    introduceLabel->setFrame(kit::Rect(92, 88, width - 104, introduce));
}

// Runs again when a cell is reused, so a missing field is written as empty text; otherwise the
// former content would stay visible.
void InfoCell::setModel(const std::shared_ptr<OrgDetailVCModel>& record) {
    model_ = record;
    typeLabel->setText(record ? record->type.value_or("") : std::string());
    orgLabel->setText(record ? record->org.value_or("") : std::string());
    introduceLabel->setText(record ? record->introduce.value_or("") : std::string());
    editBtn->setHidden(!orgRoleIsOfficer(orgRoleOf(record)));
    // The height of the introduction's frame depends on the record, so a new record needs a new
    // layout.
    setNeedsLayout();
}

// The introduction starts at 88, so the 110 leaves 22 points below it. A text of 60 points makes a
// row of 170, and no record makes one of 130.
double InfoCell::heightFor(const std::shared_ptr<OrgDetailVCModel>& record) {
    return (record ? record->introduceHeight() : 20) + 110;
}

void OrgPlainInfoTab::didCreate() {
    OrgInfoTab::didCreate();
    setBackgroundColor(orgHex("#E7E7E7"));
    tableView = kit::create<kit::TableView>(bounds(), kit::TableViewStyle::Plain);
    tableView->setBackgroundColor(orgHex("#E7E7E7"));
    tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    auto self = sharedAs<OrgPlainInfoTab>();
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    addSubview(tableView);
}

void OrgPlainInfoTab::layoutSubviews() {
    OrgInfoTab::layoutSubviews();
    tableView->setFrame(bounds());
}

// The base class goes first, because the reload reads model_. The check on the table allows a call
// before didCreate has built it.
void OrgPlainInfoTab::setModel(const std::shared_ptr<OrgDetailVCModel>& record) {
    OrgInfoTab::setModel(record);
    if (tableView) {
        tableView->reloadData();
    }
}

// Uses the table without a check, so didCreate must have run.
void OrgPlainInfoTab::loadData() {
    tableView->reloadData();
}

std::size_t OrgPlainInfoTab::numberOfRowsInSection(kit::TableView&, std::size_t) {
    return model_ ? 1 : 0;
}

std::shared_ptr<kit::TableViewCell> OrgPlainInfoTab::cellForRowAtIndexPath(kit::TableView& table,
                                                                           const kit::IndexPath&) {
    // The cast gives null both when no cell is waiting and when it is of another type; either way
    // a new one is made.
    auto cell =
        std::dynamic_pointer_cast<InfoCell>(table.dequeueReusableCellWithIdentifier(InfoCell::kReuseId));
    if (!cell) {
        cell = kit::create<InfoCell>(kit::TableViewCellStyle::Default, InfoCell::kReuseId);
    }
    // Record and delegate are set for reused cells as well as new ones, so nothing from an earlier
    // use remains in effect.
    cell->setModel(model_);
    cell->delegate = std::static_pointer_cast<InfoCellDelegate>(sharedAs<OrgPlainInfoTab>());
    return cell;
}

void OrgPlainInfoTab::edtiBtnAction(InfoCell&) {
    if (auto host = delegate.lock()) {
        host->infoFirstCellEditBtnClicked();
    }
}

std::optional<double> OrgPlainInfoTab::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
    return InfoCell::heightFor(model_);
}

} // namespace pellak
