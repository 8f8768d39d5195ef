/*
 * Runs the settings screen: three sections of rows built from local titles, a share row completed
 * from the server, and a logout button in the last footer. The rows live in three arrays that the
 * table callbacks reach through one lookup, and a tap is matched by the row's title to the method
 * that carries it out. Work that opens another screen or refreshes the table is mostly put off to
 * a later turn of the main queue and dropped if this screen has gone by then. The share address
 * and the share picture arrive separately and are kept in fields, which are read when the user
 * finally shares. Sharing, messaging and clearing circles go through optional account hooks, so a
 * hook that is not set turns that step into nothing.
 */
#include "account/UserSettingCon.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/MessageAlert.h"
#include "Entity/ClickIOSVO.h"
#include "Entity/FindMainEntity.h"
#include "account/AccountHooks.h"
#include "account/AccountUI.h"
#include "app/CanBeConfigureTool.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/services/ImageLoader.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenRegistry.h"
#include "net/LoginSession.h"
#include "net/PortAPI+UserCentre.h"
#include "util/Common.h"
#include "util/PellakUitlCommon.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

namespace {

// Builds the tap description that didSelectRowAtIndexPath hands to CanBeConfigureTool; the two
// rows that use it differ just in the data key.
std::shared_ptr<ClickIOSVO> settingTap(const char* data) {
    auto vo = std::make_shared<ClickIOSVO>();
    vo->type = "in";
    vo->data = data;
    return vo;
}

std::shared_ptr<kit::Label> settingLabel(const std::shared_ptr<kit::View>& parent) {
    auto label = kit::create<kit::Label>();
    label->setFont(kit::Font::systemFont(16));
    parent->addSubview(label);
    return label;
}

std::shared_ptr<kit::Button> settingButton(const std::shared_ptr<kit::View>& parent) {
    auto button = kit::Button::buttonWithType(kit::ButtonType::Custom);
    // The button serves as a picture holder. With interaction off, a touch on the icon, the arrow
    // or the QR picture counts as a touch on the row and reaches didSelectRowAtIndexPath.
    button->userInteractionEnabled = false;
    parent->addSubview(button);
    return button;
}

} // namespace

// Absent values become empty strings, so readers test for empty instead of for a missing value;
// cellForRowAtIndexPath does this with qrurl. The braces fill the fields by position, so the order
// here has to follow the order in which the struct declares them.
UserSettingConVO UserSettingConVO::createByimage(const std::optional<std::string>& image,
                                                 const std::optional<std::string>& title,
                                                 const std::optional<std::string>& content,
                                                 const std::optional<std::string>& qrurl) {
    return {image.value_or(""), title.value_or(""), content.value_or(""), qrurl.value_or("")};
}

UserSettingCell::UserSettingCell(int form, std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)), form_(form) {}

// Answers a cell whose subviews match the form: 0 is a plain row with an arrow, anything else the
// share row with the QR picture. The labels and buttons of the other form stay null, and
// willDisplayCell relies on that to tell the two apart.
std::shared_ptr<UserSettingCell> UserSettingCell::cellOfForm(kit::TableView& table, int form) {
    // The form is part of the identifier, such as "UserSettingCell0", so the queue cannot hand
    // back a cell that was built with the other form's views.
    const std::string identifier = "UserSettingCell" + std::to_string(form);
    if (auto reused =
            std::dynamic_pointer_cast<UserSettingCell>(table.dequeueReusableCellWithIdentifier(identifier))) {
        return reused;
    }
    auto cell = kit::create<UserSettingCell>(form, identifier);
    auto content = cell->contentView();
    if (form == 0) {
        cell->userSettingCell0ImageBtn = settingButton(content);
        cell->userSettingCell0TitleLable = settingLabel(content);
        cell->userSettingCell0ContentLable = settingLabel(content);
        cell->userSettingCell0ContentLable->setTextAlignment(kit::TextAlignment::Right);
        cell->userSettinCell0JianTouButton = settingButton(content);
        cell->userSettinCell0JianTouButton->setImage(kit::Image::named("UserInfoRight"));
    } else {
        cell->userSettingCell1ImagBtn = settingButton(content);
        cell->userSettingCell1TitleLable = settingLabel(content);
        cell->userSettingCell1ContentLable = settingLabel(content);
        cell->userSettingCell1QRBtn = settingButton(content);
    }
    cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
    return cell;
}

// Places the subviews by hand from the cell's current size. It dereferences the views of its own
// form without a check, so a cell has to come from cellOfForm, which creates them.
void UserSettingCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double w = bounds().width();
    const double h = bounds().height();
    if (form_ == 0) {
        userSettingCell0ImageBtn->setFrame(kit::Rect(15, (h - 24) / 2, 24, 24));
        userSettingCell0TitleLable->setFrame(kit::Rect(50, 0, 150, h));
        // The distance from the arrow to the right end also moves the content label. In a cell 375
        // wide with a distance of 8, the arrow starts at 347 and the label spans 192 to 342, 5
        // short of the arrow. With -5, used when the arrow is hidden, the label spans 205 to 355
        // and so moves into the free space.
        const double arrowRight = userSettingCell0JianTouBunttonTrailingConstraint;
        userSettinCell0JianTouButton->setFrame(kit::Rect(w - arrowRight - 20, (h - 20) / 2, 20, 20));
        userSettingCell0ContentLable->setFrame(kit::Rect(w - 150 - arrowRight - 25, 0, 150, h));
    } else {
        userSettingCell1ImagBtn->setFrame(kit::Rect(15, 10, 24, 24));
        userSettingCell1TitleLable->setFrame(kit::Rect(50, 0, w - 65, 44));
        userSettingCell1ContentLable->setFrame(kit::Rect(50, 0, w - 65, 44));
        // The picture is centred and ends at 250, which fits the 255 that heightForRowAtIndexPath
        // gives this row. Changing one of the two sizes means changing the other.
        userSettingCell1QRBtn->setFrame(kit::Rect((w - 200) / 2, 50, 200, 200));
    }
}

// ---- Screen --------------------------------------------------------------------------------------

std::shared_ptr<kit::TableView> UserSettingCon::tableview() {
    // The table is built on first use with the size the view has at that moment, and later calls
    // answer the same one. The screen must already be owned by a shared pointer, because sharedAs
    // is what supplies the data source and the delegate.
    if (!tableview_) {
        tableview_ = kit::create<kit::TableView>(view()->bounds(), kit::TableViewStyle::Grouped);
        tableview_->setBackgroundColor(kit::Color::clearColor());
        auto self = sharedAs<UserSettingCon>();
        tableview_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
        tableview_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    }
    return tableview_;
}

// Runs the step in a later turn of the main queue. The screen is bound weakly while the step
// waits, so a closed screen is not kept alive for it, and the step receives a shared pointer that
// holds the screen until it returns.
void UserSettingCon::later(std::function<void(const std::shared_ptr<UserSettingCon>&)> step) {
    kit::dispatch::main(kit::weakly(sharedAs<UserSettingCon>(),
                                    [step](const std::shared_ptr<UserSettingCon>& me) { step(me); }));
}

void UserSettingCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    // The clear grouped table shows this grey between its sections and under the logout button.
    view()->setBackgroundColor(Custom::colorWithHexString(kit::Value("efeff4")));
    setTitle(std::string("设置"));
    // The rows and the table are put in after viewDidLoad has returned, so the two requests
    // started below must not count on the table being there.
    later([](const std::shared_ptr<UserSettingCon>& me) { me->test(); });
    // The address is only worth keeping while the screen is there.
    PortAPI::singleCenterSettingShare(*this,
                                      kit::weakly(sharedAs<UserSettingCon>(),
                                                  [](UserSettingCon& self, const kit::Value& reply) {
                                                      // A reply without the field leaves recommendAddress
                                                      // unset, which shareContent treats differently from
                                                      // an address that is present.
                                                      if (!reply["recommendAddress"].isNil()) {
                                                          self.recommendAddress =
                                                              reply["recommendAddress"].stringValue();
                                                      }
                                                  }),
                                      [](const PortAPI::Failure&) {});
    getQRCodeImageUrl();
}

// Fills the two fixed sections, shows the table and then asks for the share row's QR address. The
// titles double as keys: didSelectRowAtIndexPath compares them with the same literals, so a title
// changed here must be changed there too.
void UserSettingCon::test() {
    usersettingArray0 = {UserSettingConVO::createByimage("ic_setting_notice", "通知设置", "", ""),
                         UserSettingConVO::createByimage("ic_setting_cache", "清理缓存", "", "")};
    usersettingArray1 = {UserSettingConVO::createByimage("ic_setting_black", "黑名单", "", ""),
                         UserSettingConVO::createByimage("ic_setting_feedback", "反馈问题", "", ""),
                         UserSettingConVO::createByimage("ic_setting_protocol", "用户协议", "", ""),
                         UserSettingConVO::createByimage("ic_setting_about", "关于我们", "", "")};
    view()->addSubview(tableview());
    // Success and failure both end here, so the share row appears either way. After a failure the
    // address is empty and the row shows its title without loading a QR picture.
    auto addShareRow = kit::weakly(sharedAs<UserSettingCon>(), [](UserSettingCon& me,
                                                                  const std::optional<std::string>& url) {
        me.usersettingArray2 = {UserSettingConVO::createByimage("ic_setting_share", shareTitle(), "", url)};
        me.tableview()->reloadData();
    });
    PortAPI::getSingleCenterSetting(
        *this, [addShareRow](const kit::Value& url) { addShareRow(url.optionalText()); },
        [addShareRow](const PortAPI::Failure&) { addShareRow(std::nullopt); });
    // Shows the two fixed sections without waiting for the reply; the share row joins them with
    // the reload in addShareRow.
    tableview_->reloadData();
}

// Finds the picture that is sent along when sharing. One stored in the user defaults is taken
// first and ends the search, so no request is made; bytes that are missing or do not decode lead
// to a download, whose result is stored for the next time.
void UserSettingCon::getQRCodeImageUrl() {
    const kit::Value bytes = kit::UserDefaults::standard().objectForKey("userDimensionalCode");
    if (bytes.isData()) {
        if (auto picture = kit::Image::decode(*bytes.data())) {
            shareImage = picture;
            return;
        }
    }
    PortAPI::getSingleCenterSetting(
        *this,
        kit::weakly(sharedAs<UserSettingCon>(),
                    [](const std::shared_ptr<UserSettingCon>& me, const kit::Value& url) {
                        // The picture may have been set while the address was being fetched, and
                        // an address that is not text cannot be loaded. In both cases the download
                        // is skipped.
                        if (me->shareImage || !url.isText()) {
                            return;
                        }
                        kit::ImageLoader::shared().load(
                            url.stringValue(), {}, nullptr,
                            kit::weakly(me, [](UserSettingCon& screen, const kit::ImagePtr& image,
                                               const std::optional<kit::Error>&, kit::ImageCacheType,
                                               const std::string&) {
                                // Checked again because the download takes time too: a failed load
                                // must not be stored, and a picture that is already set is kept.
                                if (!image || screen.shareImage) {
                                    return;
                                }
                                auto& defaults = kit::UserDefaults::standard();
                                // Stored as PNG bytes under the key that is read at the start of
                                // this method, so that Image::decode can restore it there.
                                defaults.setObject(kit::Value(image->pngData()), "userDimensionalCode");
                                defaults.synchronize();
                                screen.shareImage = image;
                            }));
                    }),
        [](const PortAPI::Failure&) {});
}

// Adds "大学" when the app's name equals the configured customer school. With both set to "ABC" the
// title is "分享ABC大学"; with another school or an empty setting it is "分享ABC". The tap handler calls
// this again to recognise the share row, so the result has to stay the same while the row is
// shown.
std::string UserSettingCon::shareTitle() {
    const std::string name = Common::appName().value_or("");
    const std::string customer = kit::Settings::shared().text(kCustomerSchoolSetting);
    if (!customer.empty() && name == customer) {
        return kit::format("分享%@大学", name);
    }
    return kit::format("分享%@", name);
}

std::string UserSettingCon::cacheSizeText(std::uintmax_t bytes) {
    return PellakUitlCommon::cacheSizeText(bytes);
}

// The one place that maps a section number to its rows. It answers null for a number above 2, so
// callers check before use. The pointer leads into the screen itself and must not outlive it.
const std::vector<UserSettingConVO>* UserSettingCon::section(std::size_t index) const {
    switch (index) {
    case 0:
        return &usersettingArray0;
    case 1:
        return &usersettingArray1;
    case 2:
        return &usersettingArray2;
    default:
        return nullptr;
    }
}

std::size_t UserSettingCon::numberOfRowsInSection(kit::TableView&, std::size_t index) {
    const auto* rows = section(index);
    return rows ? rows->size() : 0;
}

std::optional<double> UserSettingCon::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    // The share row needs room for its title line and the QR picture beneath it.
    return path.section == 2 ? 255.0 : 45.0;
}

std::optional<double> UserSettingCon::heightForFooterInSection(kit::TableView&, std::size_t index) {
    // The last footer holds the logout button: 10 above it, 50 for the button and 10 below. The
    // other footers shrink to practically nothing.
    return index == 2 ? 70.0 : 0.1;
}

std::shared_ptr<kit::View> UserSettingCon::viewForFooterInSection(kit::TableView& table, std::size_t index) {
    // The other sections have no footer view; the logout button belongs under the share section
    // alone.
    if (index != 2) {
        return nullptr;
    }
    auto footer = kit::create<kit::View>(kit::Rect(0, 0, table.bounds().width(), 70));
    footer->setBackgroundColor(kit::Color::clearColor());
    auto button = kit::Button::buttonWithType(kit::ButtonType::Custom);
    button->setFrame(kit::Rect(25, 10, footer->bounds().width() - 50, 50));
    button->setTitle(std::string("退出登录"));
    button->setTitleColor(kit::Color::redColor());
    button->setBackgroundColor(kit::Color::whiteColor());
    PellakUitlCommon::setFlat(button, 5, Custom::colorWithHexString(kit::Value("666666")), 0.7);
    // The screen keeps the table that shows this button, so the action is bound weakly; a strong
    // hold would form a circle and keep the screen alive.
    button->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<UserSettingCon>(), [](UserSettingCon& me, kit::Control&) { me.loginOut(); }));
    footer->addSubview(button);
    return footer;
}

std::shared_ptr<kit::TableViewCell> UserSettingCon::cellForRowAtIndexPath(kit::TableView& table,
                                                                          const kit::IndexPath& path) {
    const auto* rows = section(path.section);
    // The row is copied, and a path outside the arrays yields an empty row instead of reading past
    // the end.
    const UserSettingConVO row = rows && path.row < rows->size() ? (*rows)[path.row] : UserSettingConVO{};
    if (path.section == 2) {
        auto cell = UserSettingCell::cellOfForm(table, 1);
        cell->userSettingCell1TitleLable->setText(row.imageButtonContent);
        cell->userSettingCell1ImagBtn->setImage(kit::Image::named(row.imageName));
        cell->userSettingCell1QRBtn->userInteractionEnabled = false;
        if (!row.qrurl.empty()) {
            WebCache::setBackgroundImageWithURL(cell->userSettingCell1QRBtn, row.qrurl,
                                                kit::ControlStateNormal, nullptr);
        }
        return cell;
    }
    auto cell = UserSettingCell::cellOfForm(table, 0);
    cell->userSettingCell0TitleLable->setText(row.imageButtonContent);
    cell->userSettingCell0ImageBtn->setImage(kit::Image::named(row.imageName));
    if (path.section == 0) {
        // Clearing the cache opens no further screen, so that row hides its arrow and lets its
        // content label, which shows the cache size, move to the right.
        const bool cacheRow = row.imageButtonContent == "清理缓存";
        cell->userSettinCell0JianTouButton->setHidden(cacheRow);
        cell->userSettingCell0JianTouBunttonTrailingConstraint = cacheRow ? -5 : 8;
    } else {
        // Set again even though it is the usual state, because a reused cell may last have served
        // the cache row with its arrow hidden.
        cell->userSettinCell0JianTouButton->setHidden(false);
        cell->userSettingCell0JianTouBunttonTrailingConstraint = 8;
    }
    // The new distance takes effect in layoutSubviews, and a reused cell of unchanged size might
    // otherwise keep its old frames.
    cell->setNeedsLayout();
    return cell;
}

// Decides which content labels are visible and fills in the cache size just before a cell appears.
// A null label shows which form the cell has: a share cell lacks the form 0 label and leaves after
// the second check.
void UserSettingCon::willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>& base,
                                     const kit::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<UserSettingCell>(base);
    if (!cell) {
        return;
    }
    if (cell->userSettingCell1ContentLable) {
        cell->userSettingCell1ContentLable->setHidden(true);
    }
    if (!cell->userSettingCell0ContentLable) {
        return;
    }
    // The cache row is found by its position here but by its title in cellForRowAtIndexPath. If
    // the rows in test() are reordered, this condition has to follow.
    if (path.section != 0 || path.row != 1) {
        cell->userSettingCell0ContentLable->setHidden(true);
        return;
    }
    cell->userSettingCell0ContentLable->setHidden(false);
    // The disk size is read in a later turn, so that showing the row does not wait for it. The
    // label is bound weakly because the cell may be gone by then.
    kit::dispatch::main(kit::weakly(cell->userSettingCell0ContentLable, [](kit::Label& value) {
        value.setText(cacheSizeText(kit::ImageLoader::shared().diskSize()));
    }));
}

void UserSettingCon::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    const auto* rows = section(path.section);
    // The arrays can change between drawing and tapping, since the share row is filled in by a
    // reply, so the path is checked before the title is read.
    if (!rows || path.row >= rows->size()) {
        return;
    }
    const std::string title = (*rows)[path.row].imageButtonContent;
    if (title == "通知设置") {
        goNotifySetting();
    } else if (title == "清理缓存") {
        clearImageCache();
    } else if (title == "黑名单") {
        blackList();
    } else if (title == "反馈问题") {
        userRetrunMessage();
    } else if (title == "用户协议" || title == "关于我们") {
        // The click events are fetched at the first tap that needs them and kept for later taps. A
        // separate flag records this, so an empty dictionary also counts as fetched.
        if (!hasModuleDic_) {
            moduleDic_ = GetClickEventsDicTool::getClickEvents();
            hasModuleDic_ = true;
        }
        CanBeConfigureTool::addTapToView(nullptr, moduleDic_, nullptr,
                                         title == "用户协议" ? createYongHuXieYiClickIOSVO()
                                                             : createAboutUsClickIOSVO(),
                                         1, sharedAs<kit::ViewController>());
    } else if (path.section == 2 && title == shareTitle()) {
        share();
    }
}

std::shared_ptr<ClickIOSVO> UserSettingCon::createAboutUsClickIOSVO() {
    return settingTap("aboutUs");
}

std::shared_ptr<ClickIOSVO> UserSettingCon::createYongHuXieYiClickIOSVO() {
    return settingTap("yonghuxieyi");
}

void UserSettingCon::goNotifySetting() {
    later([](const std::shared_ptr<UserSettingCon>& me) {
        account::presentInNavigation(me, kit::ScreenRegistry::shared().make("SetNewsCon"));
    });
}

// Asks before clearing. On confirmation the alert is dismissed first, and the clearing runs in the
// part that receives the screen.
void UserSettingCon::clearImageCache() {
    later([](const std::shared_ptr<UserSettingCon>& me) {
        MessageAlert::alert()
            ->setTitle(std::string("提示"))
            ->setMessage(std::string("确定要清理本地的缓存数据？"))
            ->addButton(std::string("取消"), nullptr, MessageAlert::ButtonRole::Cancel)
            ->addButton(std::string("确认"),
                        kit::weaklyAfter([](MessageAlert& alert) { alert.dismiss(); }, me,
                                         [](UserSettingCon& screen, MessageAlert&) {
                                             screen.clearTmpPics();
                                             screen.clearOtherCache();
                                         }))
            ->show();
    });
}

// Empties the image cache on disk behind a progress display. The later step takes the display away
// and reloads the table, which brings willDisplayCell to read the disk size again and show the new
// value.
void UserSettingCon::clearTmpPics() {
    MyMBProgressHUD::showView(std::nullopt, view());
    kit::ImageLoader::shared().clearDisk();
    later([](const std::shared_ptr<UserSettingCon>& me) {
        MyMBProgressHUD::hidden();
        me->tableview()->reloadData();
    });
}

// Clears the stored data that is not pictures: the find page's entity and, if the app has set the
// hook, the circles.
void UserSettingCon::clearOtherCache() {
    FindMainEntity::clearFindMainEntity();
    if (const auto& deleteAllCircle = account::accountHooks().deleteAllCircle) {
        deleteAllCircle();
    }
}

void UserSettingCon::blackList() {
    later([](const std::shared_ptr<UserSettingCon>& me) {
        // The login state is checked when the step runs, not when the row is tapped.
        if (!me->isLogin()) {
            return;
        }
        auto list = kit::ScreenRegistry::shared().make("BlackNameCon");
        // The registry may have no screen under this name; the tap then does nothing.
        if (list) {
            list->hidesBottomBarWhenPushed = true;
            account::presentInNavigation(me, list);
        }
    });
}

// Opens the feedback conversation with the partner "0". Before the first opening it stores a
// greeting that appears to come from the app, so the conversation does not start empty.
void UserSettingCon::userRetrunMessage() {
    if (!isLogin()) {
        return;
    }
    auto& defaults = kit::UserDefaults::standard();
    auto& hooks = account::accountHooks();
    const std::string appName = Common::appName().value_or("");
    // The flag is kept in the user defaults, so the greeting is stored once and not again at later
    // visits or after a restart.
    if (!defaults.boolForKey("isFirstReturn")) {
        // The format puts the date in the first ten characters, which messageDate relies on:
        // "2024-05-06 07:08:09" is cut to "2024-05-06".
        const std::string time = PellakUitlCommon::dateFormatter("yyyy-MM-dd HH:mm:ss", kit::Date::now());
        kit::Dictionary greeting{{"headType", kit::Value(std::int64_t(1))},
                                 {"userId", kit::Value(account::storedText("userIdNumber"))},
                                 {"otherId", kit::Value("0")},
                                 {"messageContent", kit::Value(kGreeting)},
                                 {"isSelf", kit::Value(false)},
                                 {"messageTime", kit::Value(time)},
                                 {"isSendSuccess", kit::Value(true)},
                                 {"imgUrl", kit::Value("")},
                                 {"userName", kit::Value(appName)},
                                 {"messageDate", kit::Value(time.substr(0, 10))},
                                 {"isSeeMessage", kit::Value(true)},
                                 {"isLast", kit::Value(true)},
                                 {"messageId", kit::Value("0")}};
        if (hooks.storeMessage) {
            hooks.storeMessage(greeting);
        }
        defaults.setBool(true, "isFirstReturn");
        defaults.synchronize();
    }
    if (hooks.toSendMessage) {
        hooks.toSendMessage(sharedAs<kit::ViewController>(), "0", "", appName, "");
    }
}

account::ShareContent UserSettingCon::shareContent() const {
    account::ShareContent content;
    const std::string link = recommendAddress ? *recommendAddress : std::string("(null)");
    const std::string title = account::storedText("userSchoolName") + account::storedText("appVersion");
    content.text = kShareText;
    // Until a picture has been stored or downloaded, the app icon is sent in its place.
    content.image = shareImage ? shareImage : kit::Image::named("icon_120x120");
    content.wechatTitle = title;
    content.momentsTitle = title + " " + kShareText;
    content.qzoneTitle = title;
    content.qqTitle = title;
    // QQ and Qzone get a link just when the address is valid; otherwise their link fields stay as
    // ShareContent starts them.
    if (Common::judgeValidString(kit::Value(recommendAddress))) {
        content.qqLink = link;
        content.qzoneLink = link;
    }
    content.wechatLink = link;
    content.momentsLink = link;
    content.weiboText = std::string(kShareText) + link;
    return content;
}

// The content is put together at the moment of the tap, so an address or picture that arrived
// after the screen opened is included.
void UserSettingCon::share() {
    if (auto& hook = account::accountHooks().share) {
        hook(sharedAs<kit::ViewController>(), shareContent());
    }
}

// Logs out after a confirmation, in two parts. The first needs just the alert: it ends the session
// and dismisses the alert. The second needs the screen, because the login screen is presented from
// it, and it comes after the session has ended.
void UserSettingCon::loginOut() {
    MessageAlert::alert()
        ->setTitle(std::string("温馨提示"))
        ->setMessage(std::string("退出登录"))
        ->addButton(std::string("取消"), nullptr, MessageAlert::ButtonRole::Cancel)
        ->addButton(std::string("确认"), kit::weaklyAfter(
                                             [](MessageAlert& alert) {
                                                 // A logout hook set by the app replaces the
                                                 // session's own logout; the two do not both run.
                                                 if (auto& exti = account::accountHooks().extiLogin) {
                                                     exti();
                                                 } else {
                                                     LoginSession::extiLogin();
                                                 }
                                                 alert.dismiss();
                                             },
                                             sharedAs<UserSettingCon>(),
                                             [](const std::shared_ptr<UserSettingCon>& me, MessageAlert&) {
                                                 auto login = kit::ScreenRegistry::shared().make("LoginCon");
                                                 if (!login) {
                                                     return;
                                                 }
                                                 // Attached before presenting, so that the login
                                                 // screen can find the value when it loads.
                                                 login->attach("isExti", kit::Value(true));
                                                 account::presentInNavigation(me, login);
                                             }))
        ->show();
}

void UserSettingCon::bsBackAction() {
    // Tests the field instead of calling tableview(), which would build a table just to remove it
    // if the user goes back before test() has run.
    if (tableview_) {
        tableview_->removeFromSuperview();
    }
    account::popScreen(sharedAs<kit::ViewController>());
}

} // namespace pellak
