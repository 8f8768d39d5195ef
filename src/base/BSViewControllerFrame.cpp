// The base screen's frame: the bar and its title, the observers, the guide picture, the message
// button, the load-more cell, the status strip and the temporary bar.

#include "base/BSViewController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+NavBar.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Layouts.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Window.h"
#include "widgets/GradualColorLayerTool.h"
#include "widgets/MyMBProgressHUD.h"

#include <algorithm>

namespace pellak {

namespace {

// The three notification names are matched as plain strings, so a rename here must also reach
// whatever posts them.
constexpr const char* kBaseThemeChanged = "ThemeDidChangeNotification";
constexpr const char* kBaseHeadChanged = "UpdateUserHeadImageNotification";
constexpr const char* kBaseNameChanged = "UpdateNickNameStringNotification";
// One string serves twice: it is the layout name under which both load-more cells are registered
// and the reuse identifier of the loading cell. createMoreCell relies on both uses.
constexpr const char* kBaseMoreCellLayout = "TableMoreCell";
// Must stay equal to the second identifier in registerBaseMoreCells, where it decides which of the
// two cells gets the failed form, and createMoreCell asks the table for it.
constexpr const char* kBaseMoreFailedCell = "TableMoreCell1";
constexpr const char* kBaseMoreFailedText = "加载数据失败";

// The result is used as a colour but is made for the given frame, so pass the rectangle that is to
// be painted.
kit::Color baseBarGradient(const kit::Rect& frame) {
    return GradualColorLayerTool::BgImageFromColors(
        {Custom::colorWithHexString(kit::Value(BSViewController::kBarStart)),
         Custom::colorWithHexString(kit::Value(BSViewController::kBarEnd))},
        frame);
}

// A screen outside a navigation stack has no bar to paint, so the call then does nothing.
// configureViews and paintNavigationBar both end here and differ just in the frame they give.
void paintBaseBar(kit::ViewController& screen, const kit::Rect& frame) {
    auto stack = screen.navigationController();
    if (!stack) {
        return;
    }
    auto bar = stack->navigationBar();
    bar->setBarTintColor(baseBarGradient(frame));
    bar->setTranslucent(false);
}

// The two load-more cells, when no layout of that name was registered by the app.
void registerBaseMoreCells() {
    // A layout registered by the app wins over the built-in one. The same test makes later calls
    // return early, as the first one has registered the name.
    if (kit::Layouts::hasLayout(kBaseMoreCellLayout)) {
        return;
    }
    // The order of the list is a contract with createMoreCell: index 0 is the loading cell and
    // index 1 the failed one.
    kit::Layouts::registerLayout(kBaseMoreCellLayout, [](const std::shared_ptr<kit::Object>&) {
        kit::Layouts::Objects cells;
        for (const char* identifier : {"TableMoreCell", "TableMoreCell1"}) {
            auto cell = kit::create<TableMoreCell>(kit::TableViewCellStyle::Default, identifier);
            cell->loadActivity = kit::create<kit::ActivityIndicatorView>();
            cell->loadActivity->setFrame(kit::Rect(150, 12, 20, 20));
            // The string_view makes this a comparison of the characters; two const char pointers
            // would be compared by address.
            if (std::string_view(identifier) == kBaseMoreFailedCell) {
                // The failed form says the load failed, and a tap on it loads again; its spinner is
                // kept out of the cell, as a turning one would promise a reply that is not coming.
                cell->textLabel()->setText(std::string(kBaseMoreFailedText));
                cell->textLabel()->setTextAlignment(kit::TextAlignment::Center);
                cell->textLabel()->setFont(kit::Font::systemFont(14));
                cell->textLabel()->setTextColor(kit::Color::grayColor());
            } else {
                cell->contentView()->addSubview(cell->loadActivity);
            }
            cells.push_back(cell);
        }
        return cells;
    });
}

} // namespace

// The base class gets the optional as it came, while the label in the bar gets an empty text for a
// missing title. The two-argument call picks the overload below, so this does not call itself.
void BSViewController::setTitle(std::optional<std::string> title) {
    kit::ViewController::setTitle(title);
    setTitle(title.value_or(""), std::nullopt);
}

// Builds the title label on the first call and afterwards changes just its text. The colour counts
// when the label is built, with white as the default; a later call with another colour leaves the
// existing one.
void BSViewController::setTitle(const std::string& title, const std::optional<kit::Color>& color) {
    auto item = navigationItem();
    auto label = std::dynamic_pointer_cast<kit::Label>(item->titleView());
    // The test is on the title view and not on the cast label, so a title view of another kind,
    // such as the container from setContronllerTitleView, is not replaced. The label is then null
    // and the text is not shown through it.
    if (!item->titleView()) {
        label = kit::create<kit::Label>(kit::Rect());
        label->setBackgroundColor(kit::Color::clearColor());
        label->setFont(kit::Font::boldSystemFont(17));
        label->setTextColor(color.value_or(kit::Color::whiteColor()));
        item->setTitleView(label);
    }
    if (label) {
        label->setText(title);
        label->sizeToFit();
    }
}

// Puts a title and a button side by side in the bar. This happens just when the item has no title
// view yet; otherwise title, images and action are unused and the present view is merely fitted
// again.
void BSViewController::setContronllerTitleView(const std::string& title,
                                               const std::shared_ptr<kit::Image>& image,
                                               const std::shared_ptr<kit::Image>& selectImage,
                                               std::function<void()> action) {
    auto item = navigationItem();
    if (!item->titleView()) {
        auto container = kit::create<kit::View>(kit::Rect(0, 0, 200, 44));
        auto label = kit::create<kit::Label>(kit::Rect(0, 0, 100, 44));
        label->setBackgroundColor(kit::Color::clearColor());
        label->setFont(kit::Font::boldSystemFont(17));
        label->setTextColor(kit::Color::whiteColor());
        label->setText(title);
        label->setNumberOfLines(1);
        // The title takes at most 180 and the button 20, which keeps the pair within 200. A text
        // measuring 90 gives a label of 90, the button at x 90 and a container of 110; one
        // measuring 300 is cut to 180, with the button at 180 and a container of 200.
        const double width = std::min(180.0, label->sizeThatFits(kit::Size(180, 44)).width);
        label->setFrame(kit::Rect(0, 0, width, 44));
        auto button = kit::Button::buttonWithType(kit::ButtonType::Custom);
        button->setFrame(kit::Rect(width, 0, 20, 44));
        if (image) {
            button->setImage(image, kit::ControlStateNormal);
        }
        if (selectImage) {
            button->setImage(selectImage, kit::ControlStateSelected);
        }
        if (action) {
            button->addTarget(kit::ControlEventTouchUpInside, [action](kit::Control&) { action(); });
        }
        container->addSubview(label);
        container->addSubview(button);
        container->setFrame(kit::Rect(0, 0, std::min(width + 20, 200.0), 44));
        item->setTitleView(container);
    }
    item->titleView()->sizeToFit();
}

// Also runs again from the theme observer set in regitserAsObserver, so it must stay repeatable:
// it sets the bar's colour anew and adds no views.
void BSViewController::configureViews() {
    configureViewsOver(kit::Rect(0, 0, kit::Screen::main().bounds().width(), 64));
}

// Works on the screen passed in and takes the size from that screen's own bar, where
// configureViews assumes the screen's width by 64.
void BSViewController::paintNavigationBar(kit::ViewController& screen) {
    if (auto stack = screen.navigationController()) {
        paintBaseBar(screen, stack->navigationBar()->bounds());
    }
}

void BSViewController::configureViewsOver(const kit::Rect& frame) {
    paintBaseBar(*this, frame);
}

// The handler receives the screen through kit::weakly instead of capturing the owner pointer
// itself. The screen must already be held by a shared pointer, so this cannot run in its
// constructor.
void BSViewController::regitserAsObserver() {
    const auto owner = sharedAs<BSViewController>();
    kit::NotificationCenter::defaultCenter().addObserver(
        owner, kBaseThemeChanged, nullptr,
        kit::weakly(owner, [](BSViewController& self, const kit::Notification&) { self.configureViews(); }));
}

void BSViewController::updateHeadImage() {
    const auto owner = sharedAs<BSViewController>();
    kit::NotificationCenter::defaultCenter().addObserver(
        owner, kBaseHeadChanged, nullptr,
        kit::weakly(owner,
                    [](BSViewController& self, const kit::Notification&) { self.updateUserHeadImage(); }));
}

void BSViewController::updateNickName() {
    const auto owner = sharedAs<BSViewController>();
    kit::NotificationCenter::defaultCenter().addObserver(
        owner, kBaseNameChanged, nullptr,
        kit::weakly(owner,
                    [](BSViewController& self, const kit::Notification&) { self.updateNickNameString(); }));
}

void BSViewController::updateTelPhone() {
    const auto owner = sharedAs<BSViewController>();
    kit::NotificationCenter::defaultCenter().addObserver(
        owner, kBaseNameChanged, nullptr,
        kit::weakly(owner,
                    [](BSViewController& self, const kit::Notification&) { self.updateTelPhoneString(); }));
}

// Removes by owner and gives no notification name, so the call is not tied to one of the
// registrations above. shared_from_this needs a live shared owner, which rules out calling this
// from the destructor.
void BSViewController::unregisterAsObserver() {
    kit::NotificationCenter::defaultCenter().removeObserver(std::weak_ptr<const void>(shared_from_this()));
}

// Changes nothing on this screen; the menu's owner has to observe the name and act on it.
void BSViewController::showLeftMenu() {
    kit::NotificationCenter::defaultCenter().post("UpdateLeftTabelNotification");
}

// The picture goes into the navigation controller's view and not the screen's own, so it can lie
// over the bar as well. Without a stack nothing is shown, and a picture already present under the
// tag keeps a second one from being added.
void BSViewController::showGuideImage(const std::shared_ptr<kit::Image>& image) {
    auto stack = navigationController();
    if (!stack || stack->view()->viewWithTag(kGuidePictureTag)) {
        return;
    }
    auto picture = kit::create<kit::ImageView>(kit::Screen::main().bounds());
    picture->setImage(image);
    picture->tag = kGuidePictureTag;
    picture->contentMode = kit::ContentMode::Bottom;
    picture->userInteractionEnabled = true;
    // Starts invisible, so the animation after addSubview has something to fade in from.
    picture->setAlpha(0);
    auto tap = kit::create<kit::TapGestureRecognizer>(
        kit::weakly(sharedAs<BSViewController>(),
                    [](BSViewController& self, kit::GestureRecognizer&) { self.hideGuideImage(); }));
    // A single tap closes the guide, and the touch is not taken away from the view by the
    // recognizer.
    tap->numberOfTapsRequired = 1;
    tap->cancelsTouchesInView = false;
    picture->addGestureRecognizer(tap);
    stack->view()->addSubview(picture);
    kit::View::animate(0.4, [picture] { picture->setAlpha(1); });
}

// Finds the picture by its tag, so no member has to hold it. It leaves the view when the fade
// ends, not when it starts; until then showGuideImage still finds the tag and adds nothing.
void BSViewController::hideGuideImage() {
    auto stack = navigationController();
    auto picture = stack ? stack->view()->viewWithTag(kGuidePictureTag) : nullptr;
    if (!picture) {
        return;
    }
    kit::View::animate(
        0.4, [picture] { picture->setAlpha(0); }, [picture](bool) { picture->removeFromSuperview(); });
}

// Uses the same helper as closeLeftButton, but hands it neither a picture nor an action.
void BSViewController::clearNav() {
    NavBar::setLeftButtonWithImage(sharedAs<kit::ViewController>(), nullptr, nullptr, std::nullopt, nullptr);
}

void BSViewController::closeLeftButton() {
    NavBar::setLeftButtonWithImage(
        sharedAs<kit::ViewController>(), kit::Image::named(kBackImage), nullptr, std::nullopt,
        kit::weakly(sharedAs<BSViewController>(), [](BSViewController& self) { self.clickLeftButtonCon(); }));
}

// Dismisses a presented screen. One that was pushed on a stack leaves through bsBackAction
// instead.
void BSViewController::clickLeftButtonCon() {
    dismissViewController(true);
}

void BSViewController::bsBackAction() {
    if (auto stack = navigationController()) {
        stack->popViewController(true);
    }
}

namespace {
// Other code asks for the back step by this text, so respondsToAction and performAction have to
// agree on it: a name accepted by the first must be carried out by the second.
constexpr const char* kBackActionName = "bsBackAction";
} // namespace

bool BSViewController::respondsToAction(const std::string& action) const {
    return action == kBackActionName || kit::ViewController::respondsToAction(action);
}

// The back action is handled here and ignores the sender; other names go on to the base class.
void BSViewController::performAction(const std::string& action, const std::shared_ptr<kit::Object>& sender) {
    if (action == kBackActionName) {
        bsBackAction();
        return;
    }
    kit::ViewController::performAction(action, sender);
}

// Goes back by pressing the arrow that is drawn, so the key runs the action attached to that
// arrow. The bar is tried first, then the screen's own view, where the arrow of a temporary bar
// sits. The result tells the caller whether an arrow was pressed.
bool BSViewController::goBackByKey() {
    const auto arrow = kit::Image::named(kBackImage);
    auto stack = navigationController();
    // The bar is shared by the screens of the stack. Unless this one is on top and the bar is
    // visible, the arrow there belongs to another screen or cannot be seen.
    if (stack && !stack->isNavigationBarHidden() && stack->topViewController().get() == this &&
        kit::tapDrawnPicture(stack->navigationBar(), arrow)) {
        return true;
    }
    return kit::tapDrawnPicture(view(), arrow);
}

void BSViewController::hiddenMyMBProgressHUD() {
    MyMBProgressHUD::hidden();
}

// Meant to be called once for a screen, as it does not look for an earlier button under the tag.
void BSViewController::createMessageButton() {
    auto image = kit::Image::named("message_button");
    // A missing picture counts as size zero, which leaves the button without an area to tap.
    const kit::Size size = image ? image->size() : kit::Size();
    const auto screen = kit::Screen::main().bounds();
    auto button = kit::Button::buttonWithType(kit::ButtonType::Custom);
    button->tag = kMessageButtonTag;
    button->setImage(image, kit::ControlStateNormal);
    button->setFrame(kit::Rect(screen.width() - size.width - 10, screen.height() - 3 - size.height - 64,
                               size.height, size.height));
    button->addTarget(kit::ControlEventTouchUpInside,
                      kit::weakly(sharedAs<BSViewController>(),
                                  [](BSViewController& self, kit::Control&) { self.messageButtonClick(); }));
    view()->addSubview(button);
}

// The button is hidden and not removed, so showMessageButton can bring the same one back with its
// action. Both do nothing if no button was created.
void BSViewController::hiddenMessageButton() {
    if (auto button = view()->viewWithTag(kMessageButtonTag)) {
        button->setHidden(true);
    }
}

void BSViewController::showMessageButton() {
    if (auto button = view()->viewWithTag(kMessageButtonTag)) {
        button->setHidden(false);
    }
}

// Reuses a cell from the table or builds one from the registered layout. baseMoreLoad picks the
// form: true asks for "TableMoreCell1" and index 1, false for "TableMoreCell" and index 0. A null
// table skips the reuse, and the result can be null, so callers must check it.
std::shared_ptr<kit::TableViewCell>
BSViewController::createMoreCell(const std::shared_ptr<kit::TableView>& table,
                                 const std::optional<kit::Color>& backColor) {
    const std::string identifier = baseMoreLoad ? kBaseMoreFailedCell : kBaseMoreCellLayout;
    auto cell =
        table ? std::dynamic_pointer_cast<TableMoreCell>(table->dequeueReusableCellWithIdentifier(identifier))
              : nullptr;
    if (!cell) {
        registerBaseMoreCells();
        const auto cells = kit::Layouts::load(kBaseMoreCellLayout, shared_from_this());
        const std::size_t index = baseMoreLoad ? 1 : 0;
        // The app's own layout may hold fewer cells, or cells of another class. Both cases end in
        // the null return below.
        if (index < cells.size()) {
            cell = std::dynamic_pointer_cast<TableMoreCell>(cells[index]);
        }
        if (!cell) {
            return nullptr;
        }
        // Needed just for a newly loaded cell; a reused one has been through here before.
        cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
    }
    cell->setBackgroundColor(backColor.value_or(kit::Color::whiteColor()));
    if (cell->loadActivity) {
        cell->loadActivity->setHidesWhenStopped(true);
        // Started on each handout, because a reused cell may come back with its spinner stopped.
        cell->loadActivity->startAnimating();
    }
    return cell;
}

// Each call with true adds a strip and a call with false takes one away, so the calls belong in
// pairs. The tag is the link between them.
void BSViewController::setStatuBars(bool show) {
    if (show) {
        auto strip = kit::create<kit::View>(kit::Rect(0, 0, 320, 20));
        strip->tag = kStatusStripTag;
        // The colour is read from the defaults at this moment; a strip already shown does not
        // follow a later change.
        strip->setBackgroundColor(
            Custom::colorWithHexString(kit::UserDefaults::standard().objectForKey("navDefaultColor")));
        view()->addSubview(strip);
    } else if (auto strip = view()->viewWithTag(kStatusStripTag)) {
        strip->removeFromSuperview();
    }
}

// Note the order: IndexPath takes the section first, this method the row. Row 3 of section 1
// becomes IndexPath(1, 3). The row is not checked against the table, so it must exist there.
void BSViewController::refreshTabelRow(const std::shared_ptr<kit::TableView>& table, int row, int section,
                                       bool animation) {
    if (table) {
        table->reloadRowsAtIndexPaths({kit::IndexPath(section, row)}, animation
                                                                          ? kit::TableViewRowAnimation::Fade
                                                                          : kit::TableViewRowAnimation::None);
    }
}

void BSViewController::refreshTabelSection(const std::shared_ptr<kit::TableView>& table, int section) {
    // The sign is tested before the cast, since -1 as a size_t would turn into the largest index
    // there is.
    if (table && section >= 0) {
        table->reloadSections({static_cast<std::size_t>(section)}, kit::TableViewRowAnimation::Automatic);
    }
}

// Returns a line one unit high across the screen's width at y. It is not added to a view; that is
// left to the caller.
std::shared_ptr<kit::ImageView> BSViewController::createSpaiderView(double y) {
    auto line = kit::create<kit::ImageView>(kit::Rect(0, y, kit::Screen::main().bounds().width(), 1));
    line->setImage(kit::Image::named("spadier"));
    return line;
}

void BSViewController::addTempNavBarWithLeftButton(std::function<void()> action) {
    view()->addSubview(tempNavBar(std::move(action)));
}

// Builds the bar without placing it. removeTempNavBar searches this screen's view by tag, so a bar
// put elsewhere must be removed by whoever put it there.
std::shared_ptr<kit::View> BSViewController::tempNavBar(std::function<void()> action) {
    auto bar = kit::create<kit::View>(kit::Rect(0, 0, kit::Screen::main().bounds().width(), 64));
    bar->setBackgroundColor(baseBarGradient(bar->bounds()));
    auto back = kit::Button::buttonWithType(kit::ButtonType::Custom);
    // Starts 20 down and is 44 high, so it ends exactly at the bar's lower edge of 64.
    back->setFrame(kit::Rect(0, 20, 44, 44));
    back->setImage(kit::Image::named(kBackImage), kit::ControlStateNormal);
    if (action) {
        // The button keeps its own copy of the action. An action that holds the screen by shared
        // pointer would keep the screen alive through its own view, so it should hold it weakly.
        // With an empty action the arrow is drawn but does nothing.
        back->addTarget(kit::ControlEventTouchUpInside, [action](kit::Control&) { action(); });
    }
    bar->addSubview(back);
    bar->tag = kTempNavBarTag;
    return bar;
}

void BSViewController::removeTempNavBar() {
    if (auto bar = view()->viewWithTag(kTempNavBarTag)) {
        bar->removeFromSuperview();
    }
}

} // namespace pellak
