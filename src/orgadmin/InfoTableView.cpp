#include "orgadmin/InfoTableView.h"

#include "CoreLib/Color+Custom.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/ToastCenter.h"
#include "net/Object+HttpWithSession.h"
#include "net/WebTools.h"
#include "org/OrgInfoViews.h"
#include "org/OrgModels.h"
#include "orgadmin/ApplicantRecords.h"
#include "orgadmin/MemberRecords.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"

#include <algorithm>
#include <cmath>

namespace pellak {

namespace {

constexpr double kTilesPerLine = 5;
constexpr double kTileInset = 10;
constexpr double kTileSpacing = 10;
constexpr double kTileLineSpacing = 20;
constexpr double kGridHeaderHeight = 44;
constexpr double kGridSectionHeight = 24;

kit::Color infoHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

std::vector<kit::Value> infoRows(const kit::Value& array) {
    std::vector<kit::Value> rows;
    if (auto items = array.array()) {
        for (const auto& item : *items) {
            if (item.isDictionary()) {
                rows.push_back(item);
            }
        }
    }
    return rows;
}

std::string infoText(const kit::Value& row, const char* key) {
    const kit::Value value = row[key];
    return value.isText() || value.isNumber() ? value.stringValue() : std::string();
}

} // namespace

// ---- Tiles -------------------------------------------------------------------------------------

void CollectionNormalCell::didCreate() {
    kit::View::didCreate();
    headerImage = kit::create<kit::ImageView>(kit::Rect());
    headerImage->setClipsToBounds(true);
    headerImage->userInteractionEnabled = true;
    addSubview(headerImage);
    nameLabel = kit::create<kit::Label>(kit::Rect());
    nameLabel->setFont(kit::Font::systemFont(12));
    nameLabel->setTextAlignment(kit::TextAlignment::Center);
    nameLabel->setTextColor(infoHex("#333333"));
    addSubview(nameLabel);
    levelBtn = kit::create<kit::Button>(kit::ButtonType::Custom);
    levelBtn->setTitleColor(infoHex("#32CBBA"));
    levelBtn->titleLabel()->setFont(kit::Font::systemFont(11));
    addSubview(levelBtn);
    std::weak_ptr<CollectionNormalCell> weak = sharedAs<CollectionNormalCell>();
    headerImage->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer&) {
        if (auto me = weak.lock(); me && me->headerPicClicked) {
            me->headerPicClicked(me->row);
        }
    }));
}

void CollectionNormalCell::layoutSubviews() {
    kit::View::layoutSubviews();
    const double width = bounds().width();
    const double side = std::min(width - 6, 50.0);
    headerImage->setFrame(kit::Rect((width - side) / 2, 4, side, side));
    headerImage->layer.cornerRadius = side / 2;
    nameLabel->setFrame(kit::Rect(0, side + 8, width, 18));
    levelBtn->setFrame(kit::Rect(0, side + 28, width, 18));
}

void CollectionNormalCell::setRow(const kit::Value& value) {
    row = value;
    const auto placeholder = kit::Image::named("ic_default_quadrate.png");
    const std::string header = infoText(row, "header");
    if (!header.empty()) {
        WebCache::setImageWithURL(headerImage, header, placeholder);
    } else {
        headerImage->setImage(placeholder);
    }
    nameLabel->setText(infoText(row, "name"));
    levelBtn->setTitle(infoText(row, "position"));
    if (cellType == 1) {
        headerImage->setBackgroundColor(infoHex("#FD5056"));
    }
}

void CollectionEditCell::didCreate() {
    CollectionNormalCell::didCreate();
    headerImage->userInteractionEnabled = false;
    levelBtn->layer.borderWidth = 1;
    levelBtn->layer.borderColor = infoHex("#32CBBA");
    levelBtn->layer.cornerRadius = 3;
    deleteBtn = kit::create<kit::Button>(kit::ButtonType::Custom);
    deleteBtn->setTitle(std::string("×"));
    deleteBtn->setTitleColor(kit::Color::whiteColor());
    deleteBtn->setBackgroundColor(infoHex("#FD5056"));
    deleteBtn->titleLabel()->setFont(kit::Font::systemFont(12));
    addSubview(deleteBtn);
    std::weak_ptr<CollectionEditCell> weak = sharedAs<CollectionEditCell>();
    levelBtn->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        if (auto me = weak.lock(); me && me->levelBtnAction) {
            me->levelBtnAction(me->row);
        }
    });
    deleteBtn->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        if (auto me = weak.lock(); me && me->deleteBtnAction) {
            me->deleteBtnAction(me->row);
        }
    });
}

void CollectionEditCell::layoutSubviews() {
    CollectionNormalCell::layoutSubviews();
    deleteBtn->setFrame(kit::Rect(bounds().width() - 18, 0, 18, 18));
    deleteBtn->layer.cornerRadius = 9;
}

// ---- The member grid ---------------------------------------------------------------------------

class InfoSecondCell : public kit::TableViewCell {
public:
    InfoSecondCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, "DetailInfoSecondCellId") {}
    void didCreate() override {
        kit::TableViewCell::didCreate();
        selectionStyle = kit::TableViewCellSelectionStyle::None;
        setBackgroundColor(kit::Color::whiteColor());
        titleLabel = kit::create<kit::Label>(kit::Rect(15, 10, 200, 24));
        titleLabel->setFont(kit::Font::systemFont(15));
        titleLabel->setTextColor(infoHex("#333333"));
        contentView()->addSubview(titleLabel);
        editBtn = makeButton("编辑");
        saveBtn = makeButton("保存");
        std::weak_ptr<InfoSecondCell> weak = sharedAs<InfoSecondCell>();
        editBtn->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
            if (auto me = weak.lock()) {
                me->switchMode(true);
            }
        });
        saveBtn->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
            if (auto me = weak.lock()) {
                me->switchMode(false);
                // Every change went to the server when it was made.
                kit::ToastCenter::defaultCenter().addToast(std::string(MemberTexts::kSaved));
            }
        });
    }
    std::shared_ptr<kit::Button> makeButton(const char* title) {
        auto button = kit::create<kit::Button>(kit::ButtonType::Custom);
        button->setTitle(std::string(title));
        button->setTitleColor(infoHex("#32CBBA"));
        button->titleLabel()->setFont(kit::Font::systemFont(14));
        contentView()->addSubview(button);
        return button;
    }
    void switchMode(bool editing) {
        isEditing = editing;
        if (rebuild) {
            rebuild();
        }
    }
    static double tileWidth(double width) {
        return std::floor((width - 2 * kTileInset - (kTilesPerLine - 1) * kTileSpacing) / kTilesPerLine);
    }
    static double sectionHeight(std::size_t count, double width) {
        const double lines = std::ceil(static_cast<double>(count) / kTilesPerLine);
        const double tile = tileWidth(width) / 0.6;
        return kGridSectionHeight +
               (lines > 0 ? lines * tile + (lines - 1) * kTileLineSpacing + kTileInset : 0);
    }
    // Lays the tiles out again; `make` gives each member's tile.
    void fill(const std::vector<kit::Value>& top, const std::vector<kit::Value>& normal, bool mayEdit,
              const std::function<std::shared_ptr<CollectionNormalCell>(const kit::Value&, int)>& make) {
        for (const auto& view : tiles) {
            view->removeFromSuperview();
        }
        tiles.clear();
        const double width =
            contentView()->bounds().width() > 0 ? contentView()->bounds().width() : bounds().width();
        titleLabel->setText(kit::format("社团成员（%ld人）", static_cast<long>(top.size() + normal.size())));
        editBtn->setFrame(kit::Rect(width - 65, 8, 50, 28));
        saveBtn->setFrame(kit::Rect(width - 65, 8, 50, 28));
        editBtn->setHidden(!mayEdit || isEditing);
        saveBtn->setHidden(!mayEdit || !isEditing);
        const double tile = tileWidth(width);
        double y = kGridHeaderHeight;
        int cellType = 1;
        for (const auto* section : {&top, &normal}) {
            auto heading = kit::create<kit::Label>(kit::Rect(15, y, 120, kGridSectionHeight));
            heading->setText(std::string(cellType == 1 ? "干部" : "成员"));
            heading->setFont(kit::Font::systemFont(12));
            heading->setTextColor(infoHex("#999999"));
            contentView()->addSubview(heading);
            tiles.push_back(heading);
            double lineY = y + kGridSectionHeight;
            for (std::size_t i = 0; i < section->size(); ++i) {
                const double column = static_cast<double>(i % 5);
                const double line = std::floor(static_cast<double>(i) / kTilesPerLine);
                auto view = make((*section)[i], cellType);
                view->setFrame(kit::Rect(kTileInset + column * (tile + kTileSpacing),
                                         lineY + line * (tile / 0.6 + kTileLineSpacing), tile, tile / 0.6));
                contentView()->addSubview(view);
                tiles.push_back(view);
            }
            y += sectionHeight(section->size(), width);
            ++cellType;
        }
    }

    bool isEditing = false;
    std::function<void()> rebuild;
    std::shared_ptr<kit::Label> titleLabel;
    std::shared_ptr<kit::Button> editBtn;
    std::shared_ptr<kit::Button> saveBtn;
    std::vector<std::shared_ptr<kit::View>> tiles;
};

// ---- The tab -----------------------------------------------------------------------------------

std::shared_ptr<InfoTableView> InfoTableView::infoTableView() {
    return kit::create<InfoTableView>();
}

void InfoTableView::didCreate() {
    OrgInfoTab::didCreate();
    setBackgroundColor(infoHex("#E7E7E7"));
    tableView = kit::create<kit::RefreshTableView>(bounds(), kit::TableViewStyle::Plain);
    tableView->setBackgroundColor(infoHex("#E7E7E7"));
    tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    tableView->showsVerticalScrollIndicator = false;
    auto self = sharedAs<InfoTableView>();
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    tableView->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(self));
    addSubview(tableView);
    // The introduction row is the club page's own.
    infoCell = kit::create<InfoCell>(kit::TableViewCellStyle::Default, std::string(InfoCell::kReuseId));
    secondCell = kit::create<InfoSecondCell>();
    std::weak_ptr<InfoTableView> weak = self;
    infoCell->edtiBtnAction = [weak](InfoCell&) {
        auto me = weak.lock();
        if (!me || !me->mayEdit()) {
            return;
        }
        if (auto delegate = me->delegate.lock()) {
            delegate->infoFirstCellEditBtnClicked();
        }
    };
    secondCell->rebuild = [weak] {
        if (auto me = weak.lock()) {
            me->tableView->reloadData();
        }
    };
    kit::NotificationCenter::defaultCenter().addObserver(std::weak_ptr<const void>(self),
                                                         ClubNotes::kReloadInfoData, nullptr,
                                                         [weak](const kit::Notification&) {
                                                             if (auto me = weak.lock()) {
                                                                 me->reloadInfoData();
                                                             }
                                                         });
}

void InfoTableView::layoutSubviews() {
    OrgInfoTab::layoutSubviews();
    tableView->setFrame(kit::Rect(0, 0, bounds().width(), bounds().height()));
}

std::string InfoTableView::role() const {
    return model_ ? model_->roleText() : std::string("0");
}

bool InfoTableView::mayEdit() const {
    const auto text = role();
    return text == "1" || text == "2" || text == "-1";
}

bool InfoTableView::mayChangePosition(const kit::Value& row, bool officerTile) const {
    const auto text = role();
    if (text == "-1") {
        return true;
    }
    if (text != "1") {
        return false;
    }
    // A vice officer does not move itself.
    const auto self = kit::UserDefaults::standard().stringForKey("userIdNumber").value_or("");
    return !(officerTile && infoText(row, "userId") == self);
}

bool InfoTableView::editMode() const {
    return secondCell && secondCell->isEditing;
}

void InfoTableView::setModel(const std::shared_ptr<OrgDetailVCModel>& record) {
    OrgInfoTab::setModel(record);
    if (!mayEdit() && secondCell) {
        secondCell->isEditing = false;
    }
    tableView->reloadData();
    loadPositions();
}

void InfoTableView::loadData() {
    loadPage(1);
}

void InfoTableView::loadMoreData() {
    if (pages < 0) {
        tableView->noticeNoMoreData();
        tableView->endRefreshing();
        return;
    }
    loadPage(pages);
}

void InfoTableView::loadPage(std::int64_t page) {
    if (clubId.empty()) {
        tableView->endRefreshing();
        return;
    }
    kit::Dictionary params;
    params.set("clubId", kit::Value(clubId));
    params.set("page", kit::Value(page));
    MyMBProgressHUD::hidden();
    MyMBProgressHUD::show(std::string(ApplyTexts::kWait));
    auto handle = std::make_shared<int>(0);
    pageHandle_ = handle;
    std::weak_ptr<InfoTableView> weak = sharedAs<InfoTableView>();
    OriginizationWebTool::Org_GetRequest(
        HttpWithSession::routeServer() + ClubRoutes::kClubInfo, kit::Value(std::move(params)),
        [weak, handle, page](const kit::Value& reply) {
            MyMBProgressHUD::hidden();
            auto me = weak.lock();
            if (!me) {
                return;
            }
            me->tableView->endRefreshing();
            // Only the latest member request shows.
            if (me->pageHandle_ != handle || !reply.isDictionary() || !reply["error"] ||
                reply["error"].integerValue() != 0) {
                return;
            }
            const kit::Value member = reply["data"]["members"]["member"];
            auto members = infoRows(member["levelbtm"]);
            if (page == 1) {
                me->topInfoModel = infoRows(member["leveltop"]);
                me->normalInfoModel = std::move(members);
                me->maxSum = reply["data"]["info"]["sum"].integerValue();
            } else {
                me->normalInfoModel.insert(me->normalInfoModel.end(), members.begin(), members.end());
            }
            const auto held = static_cast<std::int64_t>(me->topInfoModel.size() + me->normalInfoModel.size());
            // A short page is the last one, whatever the total says.
            const bool more = members.size() >= kMemberPage && held < me->maxSum;
            me->pages = more ? page + 1 : -1;
            more ? me->tableView->resetNoMoreData() : me->tableView->noticeNoMoreData();
            me->tableView->reloadData();
        },
        [weak](const kit::Error&) {
            MyMBProgressHUD::hidden();
            if (auto me = weak.lock()) {
                me->tableView->endRefreshing();
            }
        });
}

void InfoTableView::loadPositions() {
    if (clubId.empty() && model_ && model_->clubId) {
        clubId = *model_->clubId;
    }
    if (clubId.empty()) {
        return;
    }
    kit::Dictionary params;
    params.set("clubId", kit::Value(clubId));
    params.set("level", kit::Value(role()));
    auto handle = std::make_shared<int>(0);
    positionHandle_ = handle;
    std::weak_ptr<InfoTableView> weak = sharedAs<InfoTableView>();
    OriginizationWebTool::Org_GetRequest(
        HttpWithSession::routeServer() + ClubRoutes::kPosition, kit::Value(std::move(params)),
        [weak, handle](const kit::Value& reply) {
            auto me = weak.lock();
            if (!me || me->positionHandle_ != handle) {
                return;
            }
            if (reply.isDictionary() && reply["error"] && reply["error"].integerValue() == 0 &&
                reply["data"].isArray()) {
                me->positionModel = reply["data"];
            }
        },
        [weak, handle](const kit::Error&) {
            if (auto me = weak.lock(); me && me->positionHandle_ == handle) {
                kit::ToastCenter::defaultCenter().addToast(std::string(MemberTexts::kRequestFailed));
            }
        });
}

double InfoTableView::gridHeight() const {
    const double width = bounds().width();
    return kGridHeaderHeight + InfoSecondCell::sectionHeight(topInfoModel.size(), width) +
           InfoSecondCell::sectionHeight(normalInfoModel.size(), width) + kTileInset;
}

std::size_t InfoTableView::numberOfRowsInSection(kit::TableView&, std::size_t) {
    return 2;
}

std::optional<double> InfoTableView::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    const double intro = model_ ? model_->introduceHeight() : 0;
    if (path.row == 0) {
        return InfoCell::heightFor(model_);
    }
    return std::max(bounds().height() - intro - 110, gridHeight());
}

std::shared_ptr<kit::TableViewCell> InfoTableView::cellForRowAtIndexPath(kit::TableView&,
                                                                         const kit::IndexPath& path) {
    if (path.row == 0) {
        infoCell->setModel(model_);
        return infoCell;
    }
    std::weak_ptr<InfoTableView> weak = sharedAs<InfoTableView>();
    const bool editing = secondCell->isEditing && mayEdit();
    secondCell->setFrame(kit::Rect(0, 0, bounds().width(), gridHeight()));
    secondCell->fill(
        topInfoModel, normalInfoModel, mayEdit(), [weak, editing](const kit::Value& row, int cellType) {
            std::shared_ptr<CollectionNormalCell> tile;
            if (editing) {
                auto edit = kit::create<CollectionEditCell>();
                edit->levelBtnAction = [weak, cellType](const kit::Value& tapped) {
                    auto me = weak.lock();
                    if (!me || !me->mayChangePosition(tapped, cellType == 1)) {
                        return;
                    }
                    if (auto delegate = me->delegate.lock()) {
                        delegate->infoSecondCellChoseLevelAction(tapped, me->positionModel);
                    }
                };
                edit->deleteBtnAction = [weak](const kit::Value& tapped) {
                    auto me = weak.lock();
                    if (!me) {
                        return;
                    }
                    if (auto delegate = me->delegate.lock()) {
                        delegate->infoSecondCellDeleteAction(infoText(tapped, "userId"),
                                                             infoText(tapped, "name"));
                    }
                };
                tile = edit;
            } else {
                tile = kit::create<CollectionNormalCell>();
                tile->headerPicClicked = [weak](const kit::Value& tapped) {
                    auto me = weak.lock();
                    if (!me) {
                        return;
                    }
                    if (auto delegate = me->delegate.lock()) {
                        delegate->showUserInfoWith(infoText(tapped, "userId"), infoText(tapped, "header"),
                                                   infoText(tapped, "name"), infoText(tapped, "sex"));
                    }
                };
            }
            tile->cellType = cellType;
            tile->setRow(row);
            return tile;
        });
    return secondCell;
}

void InfoTableView::pullingTableViewDidStartRefreshing(kit::RefreshTableView&) {
    std::weak_ptr<InfoTableView> weak = sharedAs<InfoTableView>();
    kit::dispatch::main([weak] {
        if (auto me = weak.lock()) {
            me->loadData();
        }
    });
}

void InfoTableView::pullingTableViewDidStartLoading(kit::RefreshTableView&) {
    std::weak_ptr<InfoTableView> weak = sharedAs<InfoTableView>();
    kit::dispatch::main([weak] {
        if (auto me = weak.lock()) {
            me->loadMoreData();
        }
    });
}

} // namespace pellak
