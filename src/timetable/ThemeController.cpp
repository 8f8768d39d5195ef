/*
 * Lets the user choose the timetable background and carries each choice to the screen, the store
 * and the listeners. The list datas drives it all and must be filled before the view loads: its
 * last entry is the slot for the user's photo, and the entries before it become tiles. A tap
 * travels from the tile through onClick to the controller, while a picked photo arrives through
 * the album callback. Both paths move the isNow flag, update index, post the notification and
 * rewrite the store. The field index holds the tag of the current tile, or kPhotoCurrent for the
 * photo.
 */
#include "timetable/ThemeController.h"

#include "CoreLib/Color+Custom.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "store/ObjectStore.h"
#include "timetable/TimetableNames.h"
#include "util/PellakUitlCommon.h"
#include "widgets/PhotoChooseTool.h"

namespace pellak {

namespace {

constexpr double kTileWidth = 74;
// Height of the fixed strip above the tiles; it has to hold the album button (down to 76) and the
// photo preview (down to 88).
constexpr double kPhotoRow = 96;

// The name is fixed, so a newly picked photo replaces the one before it.
std::filesystem::path photoPath() {
    return kit::Sandbox::documents() / CourceThemeService::kPhotoFile;
}

// Packs the theme one level down, under "coursetheme"; a receiver has to use these keys exactly as
// they are spelled.
kit::Value themeValue(const CourseThemeVO& theme) {
    kit::Dictionary entry;
    entry.set("image", kit::Value(theme.image));
    entry.set("isNow", kit::Value(theme.isNow));
    entry.set("isPhotoLibary", kit::Value(theme.isPhotoLibary));
    kit::Dictionary info;
    info.set("coursetheme", kit::Value(entry));
    return kit::Value(info);
}

} // namespace

// ---- LThemeSquareView --------------------------------------------------------------------------

void LThemeSquareView::setRect(const kit::Rect& frame, const CourseThemeVO& theme) {
    // Each call adds a picture, a mark and a tap recognizer to the tile, so a tile is set up once,
    // after its creation.
    setFrame(frame);
    themevo = theme;
    auto picture = kit::create<kit::ImageView>(kit::Rect(0, 0, frame.width(), frame.height()));
    picture->setImage(kit::Image::named(theme.image));
    picture->userInteractionEnabled = true;
    addSubview(picture);
    auto mark = kit::Image::named("Forma");
    const kit::Size size = mark ? mark->size() : kit::Size(14, 14);
    redgrayimage =
        kit::create<kit::ImageView>(kit::Rect(frame.width() - size.width, 0, size.width, size.height));
    redgrayimage->setImage(mark);
    // The mark is built for every tile and only hidden, so changing the choice later just toggles
    // it.
    redgrayimage->setHidden(theme.isNow != "1");
    addSubview(redgrayimage);
    addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(
        kit::weakly(sharedAs<LThemeSquareView>(),
                    [](LThemeSquareView& self, kit::GestureRecognizer&) { self.tapclick(); })));
}

// The handler answers whether this tile is now the current one. It has already cleared the
// previous tile's mark by the time this one is shown.
void LThemeSquareView::tapclick() {
    if (onClick) {
        redgrayimage->setHidden(!onClick(themevo, tag));
    }
}

// ---- ThemeController ---------------------------------------------------------------------------

void ThemeController::loadView() {
    edgesForExtendedLayout = kit::RectEdgeNone;
    const auto screen = kit::Screen::main().bounds();
    const double w = screen.width();
    auto root = kit::create<kit::View>(kit::Rect(0, 0, w, screen.height() - 64));
    root->setBackgroundColor(Custom::colorWithHexString(kit::Value("#f2f2f2")));
    photoLibary = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(15, 20, 140, 56));
    photoLibary->setTitle(std::string("从相册选择"));
    photoLibary->setTitleColor(kit::Color::whiteColor());
    photoLibary->setBackgroundColor(Custom::colorWithHexString(kit::Value("32cbbb")));
    photoLibary->layer.cornerRadius = 4;
    root->addSubview(photoLibary);
    logImage = kit::create<kit::ImageView>(kit::Rect(w - 15 - kTileWidth, 8, kTileWidth, 80));
    logImage->contentMode = kit::ContentMode::ScaleAspectFill;
    // Aspect fill lets the photo spill over the frame's edges; clipping cuts it to the preview.
    logImage->setClipsToBounds(true);
    logImage->setHidden(true);
    root->addSubview(logImage);
    setView(root);
}

void ThemeController::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string(kTitle));
    photoLibary->addTarget(kit::ControlEventTouchUpInside,
                           kit::weakly(sharedAs<ThemeController>(),
                                       [](ThemeController& self, kit::Control&) { self.openPhotnLibary(); }));
    const double w = view()->bounds().width();
    contentScrollVie =
        kit::create<kit::ScrollView>(kit::Rect(0, kPhotoRow, w, view()->bounds().height() - kPhotoRow));
    view()->addSubview(contentScrollVie);
    // The last entry is the photo slot. When it is current the saved file fills the preview and no
    // tile is marked by index.
    if (!datas.empty() && datas.back().isNow == "1") {
        logImage->setImage(kit::Image::fromFile(photoPath()));
        logImage->setHidden(false);
        index = kPhotoCurrent;
    }
    if (datas.size() == 1) {
        return;
    }
    // Stops before the photo slot. Writing i + 1 < size, not size - 1, keeps the unsigned count
    // from wrapping when datas is empty.
    for (std::size_t i = 0; i + 1 < datas.size(); ++i) {
        auto picture = kit::Image::named(datas[i].image);
        // The tile keeps the picture's proportions: 148 by 222 gives a height of 111. The fallback
        // ratio also avoids dividing by a zero width.
        const double g = picture && picture->size().width > 0
                             ? kTileWidth * (picture->size().height / picture->size().width)
                             : kTileWidth * 1.5;
        const double column = static_cast<double>(i % 3);
        const double row = static_cast<double>(i / 3);
        // Three tiles take 222 and the rest is split into four equal gaps. On a width of 320 a gap
        // is 24.5, so the columns start at 24.5, 123.5 and 221.5.
        const double x = column * kTileWidth + (column + 1) * (w - 222) / 4;
        const double y = (i >= 3 && i <= 5) ? row * g : row * (g + 10);
        auto tile = kit::create<LThemeSquareView>();
        // Tags run -100, -101, -102 and so on; the click handler turns them back into positions in
        // datas, so both formulas must change together.
        tile->tag = -100 - static_cast<int>(i);
        tile->onClick = kit::weakly(sharedAs<ThemeController>(), &ThemeController::lthemeSquareViewClick);
        tile->setRect(kit::Rect(x, y, kTileWidth, g), datas[i]);
        PellakUitlCommon::setFlat(tile, 0, kit::Color::whiteColor(), 2);
        contentScrollVie->addSubview(tile);
        if (datas[i].isNow == "1") {
            index = tile->tag;
        }
        // This is the last tile, so its bottom edge sets the scrollable height.
        if (i + 2 == datas.size()) {
            contentScrollVie->setContentSize(kit::Size(w, tile->frame().maxY() + 10));
        }
    }
}

// Gives null when no tile carries the tag, as with kPhotoCurrent or the initial 0, so callers can
// pass index without checking it first.
std::shared_ptr<LThemeSquareView> ThemeController::tileWithTag(int tag) const {
    if (!contentScrollVie) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<LThemeSquareView>(contentScrollVie->viewWithTag(tag));
}

// Moves the choice to the tile with this tag. It works on datas by position, not on the theme
// passed in, which is the tile's own copy. The result is true on each path, which leaves the
// tapped tile's mark visible.
bool ThemeController::lthemeSquareViewClick(const CourseThemeVO& theme, int viewtag) {
    // Tapping the current tile again neither posts nor saves anything.
    if (viewtag == index) {
        return true;
    }
    // Undoes the tag formula: -103 gives position 3.
    const int position = -viewtag - 100;
    if (position < 0 || static_cast<std::size_t>(position) >= datas.size()) {
        return true;
    }
    // With the photo current there is no tile to unmark, only the flag of the last entry to clear.
    if (index == kPhotoCurrent) {
        datas[position].isNow = "1";
        datas.back().isNow = "0";
    } else {
        datas[position].isNow = "1";
        if (auto previous = tileWithTag(index)) {
            const int old = -index - 100;
            if (old >= 0 && static_cast<std::size_t>(old) < datas.size()) {
                datas[old].isNow = "0";
            }
            previous->redgrayimage->setHidden(true);
        }
    }
    index = viewtag;
    logImage->setHidden(true);
    // Posted before the store is rewritten, so a receiver that reacts at once must take the theme
    // from the notification's value.
    sendNoti(datas[position]);
    (void)theme;
    saveThemeImage();
    return true;
}

void ThemeController::openPhotnLibary() {
    // Held in a member so that the tool outlives this call while the user is in the album.
    photoTool_ = kit::create<PhotoChooseTool>();
    photoTool_->showAlbumWithVC(
        sharedAs<kit::ViewController>(), 1,
        kit::weakly(sharedAs<ThemeController>(), [](ThemeController& self, const PhotoList& photos) {
            // Only the first photo counts; a missing or empty list leaves the current background
            // as it was.
            if (photos && !photos->empty() && photos->front()) {
                self.didPickPhoto(photos->front());
            }
        }));
}

void ThemeController::didPickPhoto(const kit::ImagePtr& image) {
    // Without entries there is no slot to put the photo in, and back() on an empty vector is
    // undefined.
    if (!image || datas.empty()) {
        return;
    }
    // The file is written before the notification goes out, so a receiver that loads it at once
    // looks at the new picture.
    kit::FileManager::createDirectory(kit::Sandbox::documents());
    kit::FileManager::writeAtomically(photoPath(), image->jpegData(1.0));
    datas.back() = CourseThemeVO::createThemeVO(CourceThemeService::kPhotoFile, "1", "1");
    sendNoti(datas.back());
    logImage->setImage(image);
    logImage->setHidden(false);
    // When a photo was already current no tile matches index, and this step is skipped.
    if (auto previous = tileWithTag(index)) {
        previous->redgrayimage->setHidden(true);
        const int old = -index - 100;
        if (old >= 0 && static_cast<std::size_t>(old) < datas.size()) {
            datas[old].isNow = "0";
        }
    }
    index = kPhotoCurrent;
    saveThemeImage();
}

void ThemeController::saveThemeImage() {
    // The stored set is replaced as a whole, unselected entries included. Deleting has to come
    // first, or it would take the new entries with it.
    CourceThemeService::deleteAllCourseThemes(ObjectStore::context());
    for (const auto& theme : datas) {
        CourceThemeService::createOrUpdateCoreseThemeJsonStr(theme, ObjectStore::context());
    }
}

void ThemeController::sendNoti(const CourseThemeVO& theme) {
    kit::NotificationCenter::defaultCenter().post(timetable::kChangeCourseBackground, nullptr,
                                                  themeValue(theme));
}

} // namespace pellak
