#include "activitymanage/ManagerPanels.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/Color+XTExtention.h"
#include "activitymanage/ParticipantCells.h"
#include "kit/foundation/Dispatch.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "widgets/ImageView+WebCache.h"

namespace pellak {

namespace {

kit::Color panelColour(const char* text) {
    return XTExtention::colorWithString(kit::Value(text)).value_or(kit::Color::clearColor());
}

} // namespace

// ---- Edit row of the sign-up review ------------------------------------------------------------

ActivityCheckEditTableViewCell::ActivityCheckEditTableViewCell(const std::string& identifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, identifier) {}

void ActivityCheckEditTableViewCell::didCreate() {
    kit::TableViewCell::didCreate();
    auto content = contentView();
    topView = kit::create<kit::View>();
    topView->setBackgroundColor(kit::Color(0.9358, 0.9358, 0.9358, 1));
    content->addSubview(topView);
    photoImageV = kit::create<kit::ImageView>();
    photoImageV->setBackgroundColor(kit::Color::cyanColor());
    photoImageV->layer.cornerRadius = 22.5;
    photoImageV->setClipsToBounds(true);
    content->addSubview(photoImageV);
    nameLabel = kit::create<kit::Label>();
    nameLabel->setTextAlignment(kit::TextAlignment::Left);
    nameLabel->setTextColor(panelColour("#999999"));
    nameLabel->setFont(kit::Font::systemFont(15));
    content->addSubview(nameLabel);
    stateLabel = kit::create<kit::Label>();
    stateLabel->setBackgroundColor(panelColour("#49d5a2"));
    stateLabel->setTextColor(panelColour("#ffffff"));
    stateLabel->layer.cornerRadius = 5;
    stateLabel->setClipsToBounds(true);
    stateLabel->setFont(kit::Font::systemFont(15));
    content->addSubview(stateLabel);
    majorLabel = kit::create<kit::Label>();
    majorLabel->setFont(kit::Font::systemFont(13));
    majorLabel->setTextColor(panelColour("#999999"));
    content->addSubview(majorLabel);
    applyTimeLabel = kit::create<kit::Label>();
    applyTimeLabel->setTextColor(panelColour("#999999"));
    applyTimeLabel->setFont(kit::Font::systemFont(13));
    content->addSubview(applyTimeLabel);
    selectButton = kit::create<kit::Button>(kit::ButtonType::Custom);
    selectButton->layer.borderWidth = 1;
    selectButton->layer.borderColor = kit::Color(0.7051, 0.6679, 0.7579, 1);
    std::weak_ptr<ActivityCheckEditTableViewCell> weak = sharedAs<ActivityCheckEditTableViewCell>();
    selectButton->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        if (auto me = weak.lock()) {
            me->selectButtonAction();
        }
    });
    content->addSubview(selectButton);
}

void ActivityCheckEditTableViewCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double w = contentView()->bounds().width();
    topView->setFrame(kit::Rect(0, 0, w, 6));
    photoImageV->setFrame(kit::Rect(13, 19, 45, 45));
    nameLabel->setFrame(kit::Rect(72, 19, 50, 20));
    stateLabel->setFrame(kit::Rect(122, 19, 50, 20));
    majorLabel->setFrame(kit::Rect(72, 46, w - 30, 13));
    applyTimeLabel->setFrame(kit::Rect(72, 66, w - 30, 13));
    selectButton->setFrame(kit::Rect(w - 35, 35, 20, 20));
}

void ActivityCheckEditTableViewCell::setModel(const kit::Value& record, bool isSeleted) {
    model_ = record;
    WebCache::setImageWithURL(photoImageV, record["header"].stringValue(),
                              kit::Image::named("user_head_defalut@2x.png"));
    nameLabel->setText(record["name"].stringValue());
    stateLabel->setText(std::string(record["authed"].stringValue() == "1" ? "已认证" : "未认证"));
    const std::string major = record["professionalName"].stringValue();
    majorLabel->setText(major == "暂无数据" ? major : major + "-" + record["year"].stringValue());
    applyTimeLabel->setText("申请时间:    " + record["gmtCreate"].stringValue());
    selectButton->setImage(isSeleted ? kit::Image::named(kTickImage) : nullptr);
}

void ActivityCheckEditTableViewCell::selectButtonAction() {
    if (auto target = delegate.lock()) {
        target->selectButtonAndGetCell(*this);
    }
}

// ---- Hour picker of the exception review -------------------------------------------------------

std::shared_ptr<AdminExceptionSelectTime> AdminExceptionSelectTime::adminExceptionSelectTime() {
    return kit::create<AdminExceptionSelectTime>(kit::Rect(0, 0, 315, 230));
}

void AdminExceptionSelectTime::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(kit::Color::whiteColor());
    layer.cornerRadius = 4;
    setClipsToBounds(true);
    pickerView = kit::create<kit::PickerView>(kit::Rect(0, 10, 315, 170));
    pickerView->dataSource =
        std::static_pointer_cast<kit::PickerViewDataSource>(sharedAs<AdminExceptionSelectTime>());
    pickerView->delegate =
        std::static_pointer_cast<kit::PickerViewDelegate>(sharedAs<AdminExceptionSelectTime>());
    pickerView->reloadAllComponents();
    addSubview(pickerView);
    spaceLineH = kit::create<kit::View>(kit::Rect(0, 185, 315, 1));
    spaceLineV = kit::create<kit::View>(kit::Rect(157, 185, 1, 45));
    for (const auto& line : {spaceLineH, spaceLineV}) {
        line->setBackgroundColor(panelColour("#F2F2F2"));
        addSubview(line);
    }
    std::weak_ptr<AdminExceptionSelectTime> weak = sharedAs<AdminExceptionSelectTime>();
    leftButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 186, 157, 44));
    leftButton->setTitle(std::string("取消"));
    leftButton->setTitleColor(panelColour("#999999"));
    leftButton->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        auto me = weak.lock();
        if (auto target = me ? me->delegate.lock() : nullptr) {
            target->selectTimeLeftBtnClicked(*me);
        }
    });
    rightButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(158, 186, 157, 44));
    rightButton->setTitle(std::string("确定"));
    rightButton->setTitleColor(panelColour("#32CB97"));
    rightButton->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        auto me = weak.lock();
        if (auto target = me ? me->delegate.lock() : nullptr) {
            target->selectTimeRightBtnClicked(*me);
        }
    });
    addSubview(leftButton);
    addSubview(rightButton);
}

std::optional<std::string> AdminExceptionSelectTime::titleForRow(kit::PickerView&, int row, int) {
    return std::to_string(row + 1);
}

void AdminExceptionSelectTime::didSelectRow(kit::PickerView&, int row, int) {
    selectedHour = row + 1;
}

// ---- Sample lists ------------------------------------------------------------------------------

void ManagerSampleListScreen::viewDidLoad() {
    BSViewController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
    editButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 70, 30));
    editButton->setTitle(std::string("编辑"));
    editButton->setTitleColor(kit::Color::whiteColor());
    navigationItem()->setRightBarButtonItem(kit::create<kit::BarButtonItem>(editButton));
    isEditingNow = false;
    std::weak_ptr<ManagerSampleListScreen> weak = sharedAs<ManagerSampleListScreen>();
    kit::dispatch::main([weak] {
        auto me = weak.lock();
        if (!me) {
            return;
        }
        const auto bounds = me->view()->bounds();
        me->tableView =
            kit::create<kit::RefreshTableView>(kit::Rect(0, 44, bounds.width(), bounds.height() - 44));
        me->tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
        me->tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(me));
        me->tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(me));
        me->tableView->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(me));
        me->view()->addSubview(me->tableView);
        me->tableView->reloadData();
    });
}

std::optional<double> ManagerSampleListScreen::heightForRowAtIndexPath(kit::TableView&,
                                                                       const kit::IndexPath&) {
    return baseForm_ && !isEditingNow ? ActivityManagersBaseViewEditCell::kHeight
                                      : ActivityManagersBaseViewCell::kHeight;
}

std::shared_ptr<kit::TableViewCell> ManagerSampleListScreen::cellForRowAtIndexPath(kit::TableView& table,
                                                                                   const kit::IndexPath&) {
    if (baseForm_ && !isEditingNow) {
        auto cell = std::dynamic_pointer_cast<ActivityManagersBaseViewEditCell>(
            table.dequeueReusableCellWithIdentifier("BaseViewEditCell"));
        if (!cell) {
            cell = kit::create<ActivityManagersBaseViewEditCell>("BaseViewEditCell");
        }
        return cell;
    }
    const char* identifier = baseForm_ ? "BaseViewCell" : "ASICCellReuseID";
    auto cell = std::dynamic_pointer_cast<ActivityManagersBaseViewCell>(
        table.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = kit::create<ActivityManagersBaseViewCell>(identifier);
    }
    cell->managerType = managerType;
    cell->configButtons();
    return cell;
}

} // namespace pellak
