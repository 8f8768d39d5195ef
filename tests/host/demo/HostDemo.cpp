// host_demo: a small program of the desktop host, for the window test and for looking at the
// window by hand. A navigation stack whose first screen ("Host demo") has
//  - a label counting taps and a blue "Tap me" button that counts and turns the screen green;
//    a finger held on it a quarter of a second is a long press, counted apart,
//  - an "Open" button pushing a second screen (Escape comes back),
//  - a text field,
//  - a list of thirty rows that the wheel scrolls;
// and a second screen with a date field whose keyboard is a date picker (1 March 2026 to start)
// over a bar of its own, and two buttons that open addresses through the desktop: "Web page"
// (https://example.org/demo?page=1) and "Call" (tel:10086).
// When the window closes it prints the long presses on a line of their own, then what the screens
// hold on one line, and the address of the demo's own scheme ("hostdemo") the command line handed
// it:
//   demo: long presses=N
//   demo: taps=N field=TEXT stack=DEPTH scrolled=POINTS date=DATE url=URL
//
//   host_demo [--device NAME] [--scale N] [--script FILE] [hostdemo://...]

#include "kit/host/Host.h"

#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/TimeZone.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace {

using namespace kit;

class Rows : public TableViewDataSource {
public:
    std::size_t numberOfRowsInSection(TableView&, std::size_t) override { return 30; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = kit::create<TableViewCell>(TableViewCellStyle::Default, "row");
        }
        cell->textLabel()->setText("Row " + std::to_string(path.row));
        return cell;
    }
};

// What the date field shows after the last pick, whichever screen showed it.
std::string& pickedDate() {
    static std::string date;
    return date;
}

class SecondScreen : public ViewController {
public:
    void viewDidLoad() override {
        setTitle("Second");
        view()->setBackgroundColor(Color::whiteColor());
        auto label = kit::create<Label>(Rect(20, 84, 335, 24));
        label->setText("Second screen");
        view()->addSubview(label);

        auto date = kit::create<TextField>(Rect(20, 120, Screen::main().size().width - 40, 36));
        date->setBorderStyle(TextBorderStyle::RoundedRect);
        date->setPlaceholder("Date");
        auto picker = kit::create<DatePicker>();
        picker->setDatePickerMode(DatePickerMode::Date);
        picker->setTimeZone(TimeZone::utc());
        picker->setDate(Date(1772323200)); // 2026-03-01
        std::weak_ptr<TextField> weakDate = date;
        std::weak_ptr<DatePicker> weakPicker = picker;
        picker->addTarget(ControlEventValueChanged, [weakDate, weakPicker](Control&) {
            auto field = weakDate.lock();
            auto wheels = weakPicker.lock();
            if (field && wheels) {
                DateFormatter format("yyyy-MM-dd");
                format.setTimeZone(TimeZone::utc());
                pickedDate() = format.stringFromDate(wheels->date());
                field->setText(pickedDate());
            }
        });
        date->setInputView(picker);
        auto bar = kit::create<View>(Rect(0, 0, 0, 44));
        bar->setBackgroundColor(Color(0.97, 0.97, 0.97));
        auto done =
            kit::create<Button>(ButtonType::Custom, Rect(Screen::main().size().width - 70, 0, 60, 44));
        done->setTitle("Done");
        done->setTitleColor(Color(0, 0.45, 0.9));
        std::weak_ptr<View> weakRoot = view();
        done->addTarget(ControlEventTouchUpInside, [weakRoot](Control&) {
            if (auto root = weakRoot.lock()) {
                root->endEditing(true);
            }
        });
        bar->addSubview(done);
        date->setInputAccessoryView(bar);
        view()->addSubview(date);

        const double width = Screen::main().size().width;
        const std::pair<const char*, const char*> links[] = {{"Web page", "https://example.org/demo?page=1"},
                                                             {"Call", "tel:10086"}};
        double y = 176;
        for (const auto& [title, address] : links) {
            auto link = kit::create<Button>(ButtonType::Custom, Rect(20, y, width - 40, 40));
            link->setTitle(title);
            link->setTitleColor(Color::whiteColor());
            link->setBackgroundColor(Color(0.35, 0.35, 0.4));
            link->addTarget(ControlEventTouchUpInside,
                            [url = std::string(address)](Control&) { Application::shared().openURL(url); });
            view()->addSubview(link);
            y += 52;
        }
    }
};

class DemoScreen : public ViewController {
public:
    int taps = 0;
    int longPresses = 0;
    std::shared_ptr<TextField> field;
    std::shared_ptr<TableView> table;

    void viewDidLoad() override {
        setTitle("Host demo");
        const double width = Screen::main().size().width;
        view()->setBackgroundColor(Color::whiteColor());

        auto count = kit::create<Label>(Rect(20, 76, width - 40, 24));
        count->setText("Not tapped yet");
        count->setFont(Font::systemFont(17));
        view()->addSubview(count);

        auto tap = kit::create<Button>(ButtonType::Custom, Rect(20, 108, width / 2 - 30, 44));
        tap->setTitle("Tap me");
        tap->setTitleColor(Color::whiteColor());
        tap->setBackgroundColor(Color(0, 0.45, 0.9));
        tap->layer.cornerRadius = 6;
        std::weak_ptr<Label> weakCount = count;
        tap->addTarget(ControlEventTouchUpInside, [this, weakCount](Control&) {
            ++taps;
            if (auto label = weakCount.lock()) {
                label->setText("Tapped " + std::to_string(taps) + (taps == 1 ? " time" : " times"));
            }
            view()->setBackgroundColor(Color(0.82, 0.94, 0.82));
        });
        // Shorter than the window's look ahead for timers about to fire, so that a finger held
        // down while the app settles always becomes a long press.
        auto hold = kit::create<LongPressGestureRecognizer>([this](GestureRecognizer& recognizer) {
            if (recognizer.state() == GestureState::Began) {
                ++longPresses;
            }
        });
        hold->minimumPressDuration = 0.25;
        tap->addGestureRecognizer(hold);
        view()->addSubview(tap);

        auto open = kit::create<Button>(ButtonType::Custom, Rect(width / 2 + 10, 108, width / 2 - 30, 44));
        open->setTitle("Open");
        open->setTitleColor(Color::whiteColor());
        open->setBackgroundColor(Color(0.35, 0.35, 0.4));
        open->layer.cornerRadius = 6;
        open->addTarget(ControlEventTouchUpInside, [this](Control&) {
            navigationController()->pushViewController(kit::create<SecondScreen>(), true);
        });
        view()->addSubview(open);

        field = kit::create<TextField>(Rect(20, 164, width - 40, 36));
        field->setBorderStyle(TextBorderStyle::RoundedRect);
        field->setPlaceholder("Type here");
        view()->addSubview(field);

        table = kit::create<TableView>(Rect(0, 212, width, view()->bounds().height() - 212));
        table->setDataSource(rows_);
        view()->addSubview(table);
    }

private:
    std::shared_ptr<Rows> rows_ = std::make_shared<Rows>();
};

class DemoDelegate : public ApplicationDelegate {
public:
    bool didFinishLaunching(Application&, const Dictionary&) override {
        screen_ = kit::create<DemoScreen>();
        navigation_ = kit::create<NavigationController>(screen_);
        window_ = kit::create<Window>(Screen::main().bounds());
        window_->setBackgroundColor(Color::whiteColor());
        window_->setRootViewController(navigation_);
        window_->makeKeyAndVisible();
        return true;
    }

    void applicationWillTerminate(Application&) override {
        std::printf("demo: long presses=%d\n", screen_->longPresses);
        std::printf("demo: taps=%d field=%s stack=%zu scrolled=%.0f date=%s url=%s\n", screen_->taps,
                    screen_->field ? screen_->field->text().c_str() : "",
                    navigation_->viewControllers().size(),
                    screen_->table ? std::round(screen_->table->contentOffset().y) : 0.0,
                    pickedDate().c_str(), url_.c_str());
        std::fflush(stdout);
    }

    bool openURL(Application&, const std::string& url, const std::string&) override {
        url_ = url;
        return true;
    }

    std::shared_ptr<Window> window() const override { return window_; }

private:
    std::shared_ptr<DemoScreen> screen_;
    std::shared_ptr<NavigationController> navigation_;
    std::shared_ptr<Window> window_;
    std::string url_;
};

} // namespace

int main(int argc, char** argv) {
    kit::Application::shared().setDelegate(std::make_shared<DemoDelegate>());
    kit::host::Options options;
    options.urlSchemes = {"hostdemo"};
    return kit::host::run(argc, argv, std::move(options));
}
