// The message centre (the "消息" tab's list of conversations) scrolled, beside the same frame drawn
// with Pango and Cairo alone.
//  - BM_CentreScrollFrame/<chats>: the screen itself in its navigation bar, its rows read from the
//    store as the screen reads them when it appears: the system notices, the comment notices and
//    60 or 200 private chats, each chat with its peer's round head picture (from the image loader's memory),
//    name, newest message, time and, on most, an unseen count. A frame moves the list by 24
//    points, runs the run loop as the window does between frames and draws the whole screen.
//  - BM_CentreScrollFrameBarePangoCairo/<chats>/<texts>: the same frame with Pango and Cairo alone:
//    the bar (its picture, its title), and for each row in sight its white ground, its round head
//    picture from a copy scaled once, its texts, its red rounded badge with its count and faint
//    border, the disclosure chevron of the notice rows and the rows' separators. Its texts are
//    laid out once for each row of the list and kept (texts 0: as the app keeps the lines it has
//    shaped, 256 of them, which hold the 60 chats' lines but not the 200 chats'), or
//    (texts 1) one set of layouts for each row the screen holds, given the texts of the row that
//    comes into sight in its place, so shaped again whenever a row comes back.
// Both scroll down to the end of the list and back up, so rows leave sight and come into it.

#include "Entity/MessageObject.h"
#include "app/BSNavigationController.h"
#include "bench/Main.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Canvas.h"
#include "kit/graphics/Image.h"
#include "kit/render/Renderer.h"
#include "kit/services/ImageLoader.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Window.h"
#include "messages/MessageMainController.h"
#include "messages/MessageService.h"
#include "store/ObjectStore.h"

#include "ScrollFrames.h"

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kit;
using pellak::MessageMainController;

constexpr double kRowHeight = 71;
constexpr double kBarHeight = 64;

struct Chat {
    std::string peer, name, text, time;
    int unseen = 0;
};

Chat chat(int i, int chats) {
    Chat c;
    c.peer = std::to_string(1000 + i);
    c.name = "同学" + std::to_string(i + 1);
    c.text = i % 2 ? "明天早上八点图书馆门口见，记得带上复习资料" : "好的，收到";
    c.time = "2026-12-" + std::to_string(10 + (chats - i) % 18) + " 09:" + std::to_string(10 + i % 50);
    c.unseen = i % 4; // messages unseen of the three stored
    return c;
}

Color headColor(int i) {
    return Color(0.15 * i, 0.55, 0.85 - 0.1 * i);
}

std::string headAddress(int i) {
    return "mem://centre-head/" + std::to_string(i % 6);
}

// A store of its own in a sandbox of its own, filled as the intake fills it. Each is at a new
// place: the message service remembers a store it made its tables in by where it is, and
// repetitions of the two sides come in any order.
struct CentreStore {
    std::filesystem::path home;
    explicit CentreStore(int chats) {
        static int made = 0;
        home = std::filesystem::temp_directory_path() /
               ("pellak-bench-centre-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        Sandbox::setHome(home);
        UserDefaults::resetStandard();
        UserDefaults::standard().setObject(Value("10"), "userSchoolId");
        UserDefaults::standard().setObject(Value("1"), "userIdNumber");
        pellak::ObjectStore::reset();
        pellak::MessageService::distroyInstance();
        for (int i = 0; i < 6; ++i) {
            ImageLoader::shared().store(headAddress(i),
                                        Image::imageWithColor(headColor(i), {90, 90})->pngData());
        }
        int id = 0;
        auto store = [&](std::int64_t kind, const std::string& peer, const std::string& name,
                         const std::string& time, const std::string& text, bool seen,
                         const std::string& head) {
            auto m = pellak::MessageObject::create();
            m->headType = kind;
            m->messageId = "m" + std::to_string(id++);
            m->otherId = peer;
            m->messageTime = time + ":00";
            m->messageDate = time.substr(0, 10);
            m->messageContent = text;
            m->userName = name;
            m->title = "标题";
            m->imgUrl = head;
            m->isSeeMessage = seen;
            m->isSendSuccess = true;
            pellak::MessageService::sharedInstance()->createOrUpdateMessage(m,
                                                                            pellak::ObjectStore::context());
        };
        for (int k = 0; k < 3; ++k) {
            store(4, "100", "系统", "2026-12-12 08:0" + std::to_string(k), "活动通知", false, "");
            store(101, "7", "同学", "2026-12-12 07:0" + std::to_string(k), "评论了你", k == 0, "");
        }
        for (int i = 0; i < chats; ++i) {
            const Chat c = chat(i, chats);
            for (int k = 0; k < 3; ++k) {
                store(1, c.peer, c.name, c.time, c.text, k >= c.unseen, headAddress(i));
            }
        }
    }
    ~CentreStore() {
        pellak::ObjectStore::reset();
        Sandbox::setHome({});
        std::filesystem::remove_all(home);
    }
};

void BM_CentreScrollFrame(benchmark::State& state) {
    const int chats = static_cast<int>(state.range(0));
    CentreStore store(chats);
    auto centre = kit::create<MessageMainController>();
    auto window = kit::create<Window>();
    window->setRootViewController(kit::create<pellak::BSNavigationController>(centre));
    window->makeKeyAndVisible();
    const std::size_t rows = static_cast<std::size_t>(chats) + 2;
    RunLoop::main().runUntil([&] { return centre->rows.size() == rows; }, 30);
    if (centre->rows.size() != rows) {
        state.SkipWithError("the conversations were not listed");
    } else {
        pellak::bench::scrollFrames(state, *window, *centre->tableView);
    }
    window->setRootViewController(nullptr);
    window->setHidden(true);
    Application::reset();
    RunLoop::main().runUntilIdle();
}
BENCHMARK(BM_CentreScrollFrame)->Arg(60)->Arg(200)->Unit(benchmark::kMillisecond);

// ---- The same frame with Pango and Cairo alone ---------------------------------------------------

// A copy of the picture scaled once to side x side points at twice the pixels, drawn later at
// whole pixels (as the app's canvas keeps one).
cairo_surface_t* scaledCopy(cairo_surface_t* picture, double side, bool opaque) {
    const int w = static_cast<int>(std::round(side * 2));
    auto* copy = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, w);
    cairo_t* c = cairo_create(copy);
    if (cairo_image_surface_get_width(picture) > 0) {
        cairo_scale(c, w / static_cast<double>(cairo_image_surface_get_width(picture)),
                    w / static_cast<double>(cairo_image_surface_get_height(picture)));
    }
    cairo_set_source_surface(c, picture, 0, 0);
    cairo_paint(c);
    cairo_destroy(c);
    cairo_surface_set_device_scale(copy, 2, 2);
    return copy;
}

void setHex(cairo_t* cr, unsigned rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0);
}

void BM_CentreScrollFrameBarePangoCairo(benchmark::State& state) {
    const int chatCount = static_cast<int>(state.range(0));
    const bool shapedAgain = state.range(1) != 0;
    const Size screen = Screen::main().size();
    const double width = screen.width;
    const double listHeight = screen.height - 49 - kBarHeight;
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(screen.width * 2), static_cast<int>(screen.height * 2));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    auto layout = [&](const char* font, double layoutWidth, PangoAlignment align) {
        return pellak::bench::bareLayout(cr, font, layoutWidth, align);
    };
    // The bar: its gradient drawn once into a picture, and its title.
    cairo_surface_t* bar = pellak::bench::bareBar(width, kBarHeight);
    PangoLayout* title = layout("Noto Sans CJK SC Bold 18px", width, PANGO_ALIGN_CENTER);
    pango_layout_set_text(title, "消息", -1);
    // The heads and the notice rows' pictures, scaled once to their drawn size.
    std::vector<cairo_surface_t*> heads;
    for (int i = 0; i < 6; ++i) {
        auto* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 90, 90);
        cairo_t* p = cairo_create(picture);
        const Color color = headColor(i);
        cairo_set_source_rgb(p, color.red(), color.green(), color.blue());
        cairo_paint(p);
        cairo_destroy(p);
        heads.push_back(scaledCopy(picture, 45, true));
        cairo_surface_destroy(picture);
    }
    cairo_surface_t* noticeHeads[2];
    for (int k = 0; k < 2; ++k) {
        cairo_surface_t* file = pellak::bench::bundlePicture(k == 0 ? "system" : "comment_back");
        noticeHeads[k] = scaledCopy(file, 45, false);
        cairo_surface_destroy(file);
    }
    cairo_surface_t* mark = pellak::bench::bundlePicture("comment");
    cairo_surface_t* commentMark = scaledCopy(mark, 16, false);
    cairo_surface_destroy(mark);
    // The rows: the system notices, the comment notices, then the chats.
    const std::size_t rowCount = static_cast<std::size_t>(chatCount) + 2;
    std::vector<Chat> chats;
    for (int i = 0; i < chatCount; ++i) {
        chats.push_back(chat(i, chatCount));
    }
    struct Texts {
        PangoLayout* name;
        PangoLayout* text;
        PangoLayout* time;
        PangoLayout* badge;
        double badgeWidth;
        int unseen;
    };
    const std::size_t slots =
        shapedAgain ? static_cast<std::size_t>(std::ceil(listHeight / kRowHeight)) + 1 : rowCount;
    std::vector<Texts> texts(slots);
    for (auto& t : texts) {
        t.name = layout("Noto Sans CJK SC 16px", width - 165, PANGO_ALIGN_LEFT);
        t.text = layout("Noto Sans CJK SC 13px", width - 110, PANGO_ALIGN_LEFT);
        t.time = layout("Noto Sans CJK SC 12px", 90, PANGO_ALIGN_RIGHT);
        t.badge = layout("Noto Sans CJK SC 11px", 20, PANGO_ALIGN_CENTER);
    }
    std::vector<std::size_t> slotRow(slots, rowCount);
    auto fillSlot = [&](std::size_t row) -> Texts& {
        Texts& t = texts[row % slots];
        if (slotRow[row % slots] != row) {
            slotRow[row % slots] = row;
            const bool notice = row < 2;
            const Chat* c = notice ? nullptr : &chats[row - 2];
            pango_layout_set_text(t.name, notice ? (row == 0 ? "系统通知" : "评论与回复") : c->name.c_str(),
                                  -1);
            pango_layout_set_text(t.text, notice ? "" : c->text.c_str(), -1);
            pango_layout_set_text(t.time, notice ? "" : c->time.substr(0, 10).c_str(), -1);
            t.unseen = notice ? (row == 0 ? 3 : 2) : c->unseen;
            t.badgeWidth = t.unseen >= 100 ? 30 : 20;
            pango_layout_set_width(t.badge, static_cast<int>(t.badgeWidth * PANGO_SCALE));
            pango_layout_set_text(t.badge, std::to_string(t.unseen).c_str(), -1);
        }
        return t;
    };
    auto text = [&](PangoLayout* l, double x, double top, double height, unsigned rgb) {
        int w = 0, h = 0;
        pango_layout_get_pixel_size(l, &w, &h);
        setHex(cr, rgb);
        cairo_move_to(cr, x, top + (height - h) / 2);
        pango_cairo_show_layout(cr, l);
    };
    auto round = [&](cairo_surface_t* picture, double x, double y, double side) {
        cairo_set_source_surface(cr, picture, x, y);
        cairo_arc(cr, x + side / 2, y + side / 2, side / 2, 0, 2 * G_PI);
        cairo_fill(cr);
    };
    auto badge = [&](const Texts& t, double right, double top) {
        const double x = right - t.badgeWidth;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + t.badgeWidth - 10, top + 10, 10, -G_PI / 2, G_PI / 2);
        cairo_arc(cr, x + 10, top + 10, 10, G_PI / 2, 3 * G_PI / 2);
        cairo_close_path(cr);
        setHex(cr, 0xF54D4D);
        cairo_fill_preserve(cr);
        // Its faint white border, as the app's badge has one.
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_set_line_width(cr, 0.1);
        cairo_stroke(cr);
        text(t.badge, x, top, 20, 0xFFFFFF);
    };
    const auto offsets = pellak::bench::frameOffsets(kRowHeight * static_cast<double>(rowCount) - listHeight);
    std::size_t frame = 0;
    pellak::bench::countInstructionsFromHere();
    for (auto _ : state) {
        const double offset = offsets[frame++ % offsets.size()];
        // Black below the list, where the tab bar stands.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, 0, kBarHeight + listHeight, width, 49);
        cairo_fill(cr);
        cairo_save(cr);
        cairo_rectangle(cr, 0, kBarHeight, width, listHeight);
        cairo_clip(cr);
        setHex(cr, 0xE3E1E2);
        cairo_paint(cr);
        for (std::size_t row = static_cast<std::size_t>(offset / kRowHeight); row < rowCount; ++row) {
            const double top = kBarHeight + kRowHeight * static_cast<double>(row) - offset;
            if (top > kBarHeight + listHeight) {
                break;
            }
            Texts& t = fillSlot(row);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_rectangle(cr, 0, top, width, kRowHeight);
            cairo_fill(cr);
            setHex(cr, 0xC8C7CC);
            cairo_rectangle(cr, 60, top + kRowHeight - 0.5, width - 60, 0.5);
            cairo_fill(cr);
            const double headTop = std::round((top + 13) * 2) / 2;
            if (row < 2) {
                round(noticeHeads[row], 10, headTop, 45);
                text(t.name, 65, top + 24, 22, 0x333333);
                if (row == 1) {
                    cairo_set_source_surface(cr, commentMark, 170, std::round((top + 27) * 2) / 2);
                    cairo_paint(cr);
                }
                const double contentWidth = width - 33;
                badge(t, contentWidth - 10, top + 25);
                // The disclosure chevron.
                const double cx = width - 15 - 8, cy = top + std::round((kRowHeight - 0.5 - 13) / 2);
                cairo_move_to(cr, cx + 1.5, cy + 1);
                cairo_line_to(cr, cx + 6.5, cy + 6.5);
                cairo_line_to(cr, cx + 1.5, cy + 12);
                cairo_set_line_width(cr, 2);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                cairo_set_source_rgb(cr, 0.78, 0.78, 0.78);
                cairo_stroke(cr);
                continue;
            }
            round(heads[(row - 2) % heads.size()], 10, headTop, 45);
            text(t.name, 65, top + 14, 22, 0x333333);
            text(t.time, width - 100, top + 14, 20, 0x999999);
            text(t.text, 65, top + 40, 18, 0x999999);
            if (t.unseen > 0) {
                badge(t, width - 10, top + 38);
            }
        }
        cairo_restore(cr);
        // The bar over it.
        cairo_set_source_surface(cr, bar, 0, 0);
        cairo_rectangle(cr, 0, 0, width, kBarHeight);
        cairo_fill(cr);
        text(title, 0, 20, 44, 0xFFFFFF);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    pellak::bench::dumpInstructions(state);
    state.SetItemsProcessed(state.iterations());
    if (const char* out = std::getenv("PELLAK_BENCH_BARE_FRAME_PNG")) {
        cairo_surface_write_to_png(surface, out);
    }
    for (auto& t : texts) {
        for (PangoLayout* l : {t.name, t.text, t.time, t.badge}) {
            g_object_unref(l);
        }
    }
    g_object_unref(title);
    for (auto* picture : heads) {
        cairo_surface_destroy(picture);
    }
    for (auto* picture : {noticeHeads[0], noticeHeads[1], commentMark, bar}) {
        cairo_surface_destroy(picture);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CentreScrollFrameBarePangoCairo)
    ->Args({60, 0})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

PELLAK_BENCHMARK_MAIN();
