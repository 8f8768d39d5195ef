// snapshot: draws a small sample screen made of kit views to a PNG file, to look at the renderer.
//
//   snapshot [output.png]     (default build/snapshot.png)
//
// The screen: a tab bar controller whose first tab is a navigation controller showing a title with
// bar buttons, a table of a few rows (a picture and two labels each), a text field and a button,
// with a short message shown over it.

#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Canvas.h"
#include "kit/graphics/Image.h"
#include "kit/render/Renderer.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kit;

// A rounded square in a colour with a white mark, as the app's list pictures look.
ImagePtr tile(const Color& color, int mark) {
    // Drawn at the screen's scale, so the tile has as many pixels as it covers on the screen.
    Canvas canvas({40, 40}, Screen::main().scale());
    canvas.setFillColor(color);
    canvas.fillRoundedRect({0, 0, 40, 40}, 8);
    canvas.setFillColor(Color::whiteColor());
    // The remainder lets a row index be passed as it is: 0 to 4 give circle, square, triangle,
    // circle, square.
    switch (mark % 3) {
    case 0:
        canvas.fillEllipse({12, 12, 16, 16});
        break;
    case 1:
        canvas.fillRect({11, 11, 18, 18});
        break;
    default: {
        Path path;
        path.moveTo({20, 10});
        path.lineTo({30, 29});
        path.lineTo({10, 29});
        path.close();
        canvas.fillPath(path);
        break;
    }
    }
    return canvas.makeImage();
}

// A simple line icon for the tab bar (drawn as a template in the item's colour).
ImagePtr tabIcon(int kind) {
    // As a template only the coverage of the lines matters, so the black is never seen. Lines are
    // 2 wide and reach 1 past their path, so shapes stay at least 1 inside the 25 point canvas.
    Canvas canvas({25, 25}, Screen::main().scale());
    canvas.setStrokeColor(Color::blackColor());
    canvas.setLineWidth(2);
    switch (kind) {
    // A house: the walls, then two roof lines meeting at the top middle.
    case 0:
        canvas.strokeRoundedRect({3, 9, 19, 13}, 2);
        canvas.strokeLine({3, 10}, {12.5, 3});
        canvas.strokeLine({12.5, 3}, {22, 10});
        break;
    // An envelope: the outline, then two flap lines meeting below the middle.
    case 1:
        canvas.strokeRoundedRect({2, 5, 21, 15}, 3);
        canvas.strokeLine({2, 6}, {12.5, 14});
        canvas.strokeLine({12.5, 14}, {23, 6});
        break;
    // A head above shoulders, used for each other kind.
    default:
        canvas.strokeEllipse({7, 2, 11, 11});
        canvas.strokeRoundedRect({3, 15, 19, 9}, 4);
        break;
    }
    return canvas.makeImage()->withRenderingMode(ImageRenderingMode::AlwaysTemplate);
}

struct Row {
    std::string title;
    std::string detail;
    Color color;
};

// Fixed sample data for the table. The cells are filled from rows alone, so changing the list
// changes the picture.
class Courses : public TableViewDataSource {
public:
    std::vector<Row> rows = {
        {"高等数学", "周一 08:00 · 教学楼 A201", Color(0.20, 0.60, 0.86)},
        {"大学英语", "周二 10:00 · 外语楼 305", Color(0.95, 0.61, 0.07)},
        {"程序设计基础", "周三 14:00 · 实验楼 B102", Color(0.18, 0.80, 0.44)},
        {"线性代数", "周四 08:00 · 教学楼 C404", Color(0.61, 0.35, 0.71)},
        {"大学物理", "周五 16:00 · 理学楼 210", Color(0.91, 0.30, 0.24)},
    };

    // The section is ignored, so each section would show the same rows.
    std::size_t numberOfRowsInSection(TableView&, std::size_t) override { return rows.size(); }

    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
        // A reused cell may still show another row, so everything below the creation is set again
        // each time. New cells must carry the same identifier as the one asked for here, or none
        // would be found for reuse.
        auto cell = table.dequeueReusableCellWithIdentifier("course");
        if (!cell) {
            cell = kit::create<TableViewCell>(TableViewCellStyle::Subtitle, "course");
        }
        // The remainder keeps the index inside the list. It needs a list that is not empty, which
        // holds because an empty one reports no rows to ask for.
        const Row& row = rows[path.row % rows.size()];
        cell->imageView()->setImage(tile(row.color, static_cast<int>(path.row)));
        cell->textLabel()->setText(row.title);
        cell->detailTextLabel()->setText(row.detail);
        cell->detailTextLabel()->setTextColor(Color::grayColor());
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
};

// The first tab's screen: the table, then a search field and a button under it.
class CoursesScreen : public ViewController {
public:
    void loadView() override {
        auto root = kit::create<LayoutView>(Screen::main().bounds());
        root->setBackgroundColor(Color::colorWithWhite(0.95));
        // A starting frame only; the layout callback replaces it with one as wide as the view.
        table_ = kit::create<TableView>(Rect(0, 0, 320, 300));
        table_->setRowHeight(60);
        // The screen holds the data source as a member, so it lives at least as long as the screen
        // does.
        table_->setDataSource(courses_);
        field_ = kit::create<TextField>();
        field_->setBorderStyle(TextBorderStyle::RoundedRect);
        field_->setPlaceholder("搜索课程");
        field_->setFont(Font::systemFont(15));
        button_ = Button::buttonWithType(ButtonType::Custom);
        button_->setTitle("查看课表");
        button_->setBackgroundColor(Color(0, 122.0 / 255, 1));
        button_->layer.cornerRadius = 6;
        button_->titleLabel()->setFont(Font::boldSystemFont(16));
        root->addSubview(table_);
        root->addSubview(field_);
        root->addSubview(button_);
        // The root view owns the callback, so a shared pointer to the root inside it would form a
        // cycle and neither would ever be freed. The raw this means the screen must outlive any
        // layout of its view.
        std::weak_ptr<View> weak = root;
        root->onLayout = [this, weak] {
            auto view = weak.lock();
            if (!view) {
                return;
            }
            Rect b = view->bounds();
            // Five rows of 60 points, so the table shows its whole list. This must follow both the
            // row height set above and the number of sample courses.
            table_->setFrame({0, 0, b.width(), 5 * 60});
            // Starts 15 below the table's end at 300 and ends at 351; the button follows 12 lower,
            // from 363 to 407. Both keep 15 free on each side.
            field_->setFrame({15, 315, b.width() - 30, 36});
            button_->setFrame({15, 363, b.width() - 30, 44});
        };
        setView(root);
    }

    void viewDidLoad() override {
        // The title of the screen itself; main gives the navigation controller a shorter one for
        // the tab.
        setTitle("我的课程");
        edgesForExtendedLayout = RectEdgeNone;
        navigationItem()->setLeftBarButtonItem(kit::create<BarButtonItem>("编辑", BarButtonItemStyle::Plain));
        navigationItem()->setRightBarButtonItem(kit::create<BarButtonItem>("新建", BarButtonItemStyle::Done));
    }

private:
    std::shared_ptr<Courses> courses_ = std::make_shared<Courses>();
    std::shared_ptr<TableView> table_;
    std::shared_ptr<TextField> field_;
    std::shared_ptr<Button> button_;
};

// A titled white screen that fills the other tabs. main adds only an icon, and for one of them a
// badge, so no tab title is set apart from this one.
std::shared_ptr<ViewController> plainScreen(const std::string& title) {
    auto screen = kit::create<ViewController>();
    screen->setTitle(title);
    screen->view()->setBackgroundColor(Color::whiteColor());
    return screen;
}

// Answers false on failure instead of throwing, and main turns that into its message and exit
// code.
bool writeFile(const std::string& path, const Data& bytes) {
    std::error_code ignored;
    // Empty for a bare name such as "out.png", where there is no folder to make. An error while
    // making one is dropped, because opening the file then fails and shows in the result.
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, ignored);
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

// Runs in a fixed order: install the clock, build the tabs, show the window, let it settle, add
// the toast, move time on, and only then take the picture.
int main(int argc, char** argv) {
    const std::string output = argc > 1 ? argv[1] : "build/snapshot.png";
    // A clock the tool moves itself, so the picture shows the toast after it has faded in.
    auto clock = std::make_shared<ManualClock>(Clock::current().now());
    // Done before any view exists, so that nothing starts its timing on the real clock and ends it
    // on this one.
    Clock::install(clock);

    auto courses = kit::create<CoursesScreen>();
    auto navigation = kit::create<NavigationController>(courses);
    // Set on the navigation controller rather than on the courses screen, since that is what the
    // tab bar controller holds.
    navigation->tabBarItem()->setTitle(std::string("课程"));
    navigation->tabBarItem()->setImage(tabIcon(0));
    auto messages = plainScreen("消息");
    messages->tabBarItem()->setImage(tabIcon(1));
    messages->tabBarItem()->setBadgeValue(std::string("3"));
    auto me = plainScreen("我");
    me->tabBarItem()->setImage(tabIcon(2));
    auto tabs = kit::create<TabBarController>();
    // The order here is the order of the tabs.
    tabs->setViewControllers({navigation, messages, me});

    auto window = kit::create<Window>();
    window->setBackgroundColor(Color::whiteColor());
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    // Lets the work queued by showing the window finish first, so the toast is added over a
    // settled screen.
    RunLoop::main().runUntilIdle();
    ToastCenter::defaultCenter().addToast(std::string("已加入收藏"));
    // Half a second, on the clock installed above, for the toast's fade.
    RunLoop::main().advance(0.5);

    // A null image means there is nothing to save, so it is tested before the image is used.
    ImagePtr image = render::snapshotScreen();
    if (!image) {
        std::fprintf(stderr, "snapshot: nothing was drawn\n");
        return 1;
    }
    if (!writeFile(output, image->pngData())) {
        std::fprintf(stderr, "snapshot: cannot write %s\n", output.c_str());
        return 1;
    }
    // The size is in pixels, not points, so it grows with the screen's scale.
    std::printf("%s (%d x %d)\n", output.c_str(), image->pixelWidth(), image->pixelHeight());
    return 0;
}
