// The participant's activity list (its hot tab) scrolled, beside the same frame drawn with Pango and
// Cairo alone.
//  - BM_ActivityScrollFrame: the screen itself ("UserActivityController": its bar with the three
//    tabs over the list), its 60 activities read by the list's own engine from a local server
//    standing for the route server, each row's picture (300 x 300 pixels) fetched from that
//    server by the row's own road before the frames. A frame moves the list by 24 points, runs
//    the run loop as the window does between frames (a reused row takes its picture from the
//    loader's memory there) and draws the whole screen.
//  - BM_ActivityScrollFrameBarePangoCairo: the same frame with Pango and Cairo alone: the bar (its
//    gradient drawn once into a picture, the back arrow, the three titles and the indicator), and
//    for each row in sight its white ground and the line along its top, its picture and, on
//    recommended rows, the corner badge, each from a copy scaled once to its drawn size; the
//    title, the tags on their rounded grounds, the time (shrunk to fit its line, as the row's
//    label shrinks it), the place and the two counts.
// Both scroll down to the end of the list and back up, so rows leave sight and come into it: the
// app's list reuses its cells and keeps the last 256 lines it has shaped; the bare side
// (BM_ActivityScrollFrameBarePangoCairo/<texts>) lays each row's texts out once and keeps them
// (texts 0), or keeps one set of layouts for each row the screen holds, given the texts of the row
// that takes its place (texts 1), so shaped again whenever a row comes back.

#include "activity/UserActivityController.h"
#include "bench/Main.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/graphics/Canvas.h"
#include "kit/graphics/Image.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "support/TestServer.h"
#include "widgets/PagedList.h"

#include "ScrollFrames.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kit;

constexpr int kActivities = 60;
// The hot tab's rows and the bar above the list, as the screen makes them.
constexpr double kRowHeight = 174;
constexpr double kBarHeight = 64;
constexpr double kPictureSide = 110;
constexpr double kBadgeSide = 30;

struct Activity {
    std::string title, time, place, watched, comments;
    std::vector<std::string> tags; // typeName, sponsorName, onlineName, voteName, evaluateName
    bool recommended = false;
};

Activity activity(int i) {
    Activity a;
    a.title = "校园歌手大赛第" + std::to_string(i + 1) + "场：唱响青春，放飞梦想";
    a.time = "2026-12-" + std::to_string(10 + i % 18) + " 09:00至2026-12-" + std::to_string(10 + i % 18) +
             " 17:30";
    a.place = i % 3 == 0 ? "东区大学生活动中心报告厅" : "图书馆三楼学术交流室";
    a.watched = std::to_string(120 + i * 37) + "人浏览";
    a.comments = std::to_string(i % 13);
    a.tags = {i % 2 ? "讲座" : "文艺", "学生会", i % 4 ? "线下" : "线上", i % 5 == 0 ? "投票" : "", ""};
    a.recommended = i < 6;
    return a;
}

// The list reply as the route server sends it: every activity on the first page.
std::string listReply(const std::string& pictures) {
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 0; i < kActivities; ++i) {
        const Activity a = activity(i);
        const std::string day = "2026-12-" + std::to_string(10 + i % 18);
        rows.push_back({{"activityId", std::to_string(900 + i)},
                        {"schoolId", "10"},
                        {"sponsor", "1"},
                        {"signin", "0"},
                        {"userId", "7"},
                        {"typeName", a.tags[0]},
                        {"sponsorName", a.tags[1]},
                        {"onlineName", a.tags[2]},
                        {"voteName", a.tags[3]},
                        {"evaluateName", a.tags[4]},
                        {"browse", std::to_string(120 + i * 37)},
                        {"recommend", a.recommended ? 1 : 0},
                        {"hot", a.recommended ? 1 : 0},
                        {"auditedStatus", 0},
                        {"activityInfo",
                         {{"id", std::to_string(900 + i)},
                          {"title", a.title},
                          {"listImage", pictures + "/pictures/" + std::to_string(i % 4)},
                          {"startTime", day + " 09:00"},
                          {"endTime", day + " 17:30"},
                          {"place", a.place},
                          {"commentCount", a.comments},
                          {"peopleCount", std::to_string(120 + i * 37)}}}});
    }
    return nlohmann::json(
               {{"error", 0}, {"message", ""}, {"data", {{"data", rows}, {"page", {{"status", 1}}}}}})
        .dump();
}

Color pictureColor(int i) {
    return Color(0.2 * i, 0.5, 0.7);
}

// The route server's list route (every activity on page 0, none after) and the rows' pictures.
kit::testing::TestServer& server() {
    static kit::testing::TestServer* made = [] {
        auto* s = new kit::testing::TestServer();
        s->start();
        s->setRecording(false);
        const std::string reply = listReply(s->baseURL());
        const std::string last =
            nlohmann::json({{"error", 0},
                            {"message", ""},
                            {"data", {{"data", nlohmann::json::array()}, {"page", {{"status", 0}}}}}})
                .dump();
        s->route("*", "/index.php", [reply, last](const kit::testing::ServerRequest& request) {
            return kit::testing::ServerReply::json(request.param("page") == "0" ? reply : last);
        });
        for (int i = 0; i < 4; ++i) {
            const auto png = Image::imageWithColor(pictureColor(i), {300, 300})->pngData();
            s->route("GET", "/pictures/" + std::to_string(i),
                     kit::testing::ServerReply::text(std::string(png.begin(), png.end()), "image/png"));
        }
        return s;
    }();
    return *made;
}

void BM_ActivityScrollFrame(benchmark::State& state) {
    auto& s = server();
    kit::Settings::override("RouteServer", kit::Value(s.baseURL() + "/index.php?"));
    auto screen = kit::create<pellak::UserActivityController>();
    auto window = kit::create<Window>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    auto loaded = [&] {
        if (!screen->list() || screen->list()->rows().size() != kActivities) {
            return false;
        }
        window->layoutIfNeeded();
        for (const auto& cell : screen->tableView->visibleCells()) {
            const auto& image = std::static_pointer_cast<pellak::UserActivityCell>(cell)->leftImage->image();
            if (!image || image->pixelWidth() != 300) {
                return false;
            }
        }
        return true;
    };
    RunLoop::main().runUntil(loaded, 20);
    if (!loaded()) {
        state.SkipWithError("the activities or their pictures did not arrive");
    } else {
        pellak::bench::scrollFrames(state, *window, *screen->tableView);
    }
    window->setRootViewController(nullptr);
    window->setHidden(true);
    Application::reset();
    RunLoop::main().runUntilIdle();
}
BENCHMARK(BM_ActivityScrollFrame)->Unit(benchmark::kMillisecond);

// ---- The same frame with Pango and Cairo alone ---------------------------------------------------

// A copy of the picture scaled once to width x height points at twice the pixels, drawn later at
// whole pixels (as the app's canvas keeps one).
cairo_surface_t* scaledCopy(cairo_surface_t* picture, double width, double height, bool opaque) {
    const int w = static_cast<int>(std::round(width * 2));
    const int h = static_cast<int>(std::round(height * 2));
    auto* copy = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* c = cairo_create(copy);
    cairo_scale(c, w / static_cast<double>(cairo_image_surface_get_width(picture)),
                h / static_cast<double>(cairo_image_surface_get_height(picture)));
    cairo_set_source_surface(c, picture, 0, 0);
    cairo_paint(c);
    cairo_destroy(c);
    cairo_surface_set_device_scale(copy, 2, 2);
    return copy;
}

void setHex(cairo_t* cr, unsigned rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -G_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, G_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, G_PI / 2, G_PI);
    cairo_arc(cr, x + r, y + r, r, G_PI, 3 * G_PI / 2);
    cairo_close_path(cr);
}

void BM_ActivityScrollFrameBarePangoCairo(benchmark::State& state) {
    std::vector<Activity> activities;
    for (int i = 0; i < kActivities; ++i) {
        activities.push_back(activity(i));
    }
    const Size screen = Screen::main().size();
    const double width = screen.width;
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(screen.width * 2), static_cast<int>(screen.height * 2));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    auto layout = [&](const char* font, double layoutWidth, PangoAlignment align) {
        return pellak::bench::bareLayout(cr, font, layoutWidth, align);
    };
    // The bar: its gradient drawn once, the back arrow, the titles.
    cairo_surface_t* bar = pellak::bench::bareBar(width, kBarHeight);
    cairo_surface_t* back = pellak::bench::bundlePicture("common_navbar_back_nor");
    cairo_surface_set_device_scale(back, 2, 2);
    const double tabWidth = (width - 88) / 3;
    std::vector<PangoLayout*> titles;
    for (const char* title : {"热门活动", "我的活动", "我的收藏"}) {
        titles.push_back(layout("Noto Sans CJK SC 15px", tabWidth, PANGO_ALIGN_CENTER));
        pango_layout_set_text(titles.back(), title, -1);
    }
    // The rows' pictures and the badge, scaled once.
    std::vector<cairo_surface_t*> pictures;
    for (int i = 0; i < 4; ++i) {
        auto* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 300, 300);
        cairo_t* p = cairo_create(picture);
        const Color color = pictureColor(i);
        cairo_set_source_rgb(p, color.red(), color.green(), color.blue());
        cairo_paint(p);
        cairo_destroy(p);
        pictures.push_back(scaledCopy(picture, kPictureSide, kPictureSide, true));
        cairo_surface_destroy(picture);
    }
    cairo_surface_t* badgeFile = pellak::bench::bundlePicture("ic_recommend");
    cairo_surface_t* badge = scaledCopy(badgeFile, kBadgeSide, kBadgeSide, false);
    cairo_surface_destroy(badgeFile);
    // One set of layouts per row of the list, each filled when its row first comes into sight; or
    // one per row the screen holds at once.
    struct Texts {
        PangoLayout* title;
        PangoLayout* tags[5];
        double tagWidths[5];
        PangoLayout* time;
        PangoLayout* place;
        PangoLayout* watched;
        PangoLayout* comments;
        double watchedWidth;
    };
    const std::size_t slots =
        state.range(0) != 0
            ? static_cast<std::size_t>(std::ceil((screen.height - kBarHeight) / kRowHeight)) + 1
            : activities.size();
    std::vector<Texts> texts(slots);
    for (auto& t : texts) {
        t.title = layout("Noto Sans CJK SC 15px", width - 140, PANGO_ALIGN_LEFT);
        for (auto*& tag : t.tags) {
            tag = layout("Noto Sans CJK SC 10px", 100, PANGO_ALIGN_CENTER);
        }
        t.time = layout("Noto Sans CJK SC 12px", width - 140, PANGO_ALIGN_LEFT);
        t.place = layout("Noto Sans CJK SC 12px", width - 140, PANGO_ALIGN_LEFT);
        t.watched = layout("Noto Sans CJK SC 12px", width - 168, PANGO_ALIGN_LEFT);
        t.comments = layout("Noto Sans CJK SC 12px", width - 168, PANGO_ALIGN_LEFT);
    }
    // Each time shrinks to fit its line (to four fifths at most), as the row's label shrinks it:
    // to the size its width asks for, then down by half points until it fits; worked out once
    // for each activity, as the label's measurer keeps the widths it measured.
    std::vector<double> timeSizes;
    {
        PangoLayout* scratch = layout("Noto Sans CJK SC 12px", -1, PANGO_ALIGN_LEFT);
        pango_layout_set_width(scratch, -1);
        PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK SC 12px");
        const double room = width - 140;
        auto widthAt = [&](const std::string& text, double size) {
            pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
            pango_layout_set_font_description(scratch, font);
            pango_layout_set_text(scratch, text.c_str(), -1);
            PangoRectangle logical;
            pango_layout_get_extents(scratch, nullptr, &logical);
            return logical.width / static_cast<double>(PANGO_SCALE);
        };
        for (const Activity& a : activities) {
            double size = 12;
            if (const double natural = widthAt(a.time, 12); natural > room) {
                size = std::max(9.6, 12 * room / natural);
                while (size > 9.6 && widthAt(a.time, size) > room) {
                    size = std::max(9.6, size - 0.5);
                }
            }
            timeSizes.push_back(size);
        }
        pango_font_description_free(font);
        g_object_unref(scratch);
    }
    std::vector<std::size_t> slotRow(slots, activities.size());
    auto fillSlot = [&](std::size_t row) -> Texts& {
        Texts& t = texts[row % slots];
        if (slotRow[row % slots] != row) {
            slotRow[row % slots] = row;
            const Activity& a = activities[row];
            pango_layout_set_text(t.title, a.title.c_str(), -1);
            for (std::size_t k = 0; k < 5; ++k) {
                t.tagWidths[k] =
                    a.tags[k].empty() ? 0 : 14 + 10.0 * static_cast<double>(a.tags[k].size()) / 3.0;
                pango_layout_set_width(t.tags[k], static_cast<int>(t.tagWidths[k] * PANGO_SCALE));
                pango_layout_set_text(t.tags[k], a.tags[k].c_str(), -1);
            }
            pango_layout_set_text(t.time, a.time.c_str(), -1);
            PangoFontDescription* timeFont = pango_font_description_from_string("Noto Sans CJK SC 12px");
            pango_font_description_set_absolute_size(timeFont, timeSizes[row] * PANGO_SCALE);
            pango_layout_set_font_description(t.time, timeFont);
            pango_font_description_free(timeFont);
            pango_layout_set_text(t.place, a.place.c_str(), -1);
            pango_layout_set_text(t.watched, a.watched.c_str(), -1);
            pango_layout_set_text(t.comments, a.comments.c_str(), -1);
            int w = 0;
            pango_layout_get_pixel_size(t.watched, &w, nullptr);
            t.watchedWidth = w;
        }
        return t;
    };
    auto text = [&](PangoLayout* l, double x, double y, unsigned rgb) {
        setHex(cr, rgb);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, l);
    };
    const unsigned tagColours[] = {0x6DF2EF, 0xFD9379, 0xF7C645, 0x49D5A2, 0x49D5A2};
    const double listHeight = screen.height - kBarHeight;
    const auto offsets =
        pellak::bench::frameOffsets(kRowHeight * static_cast<double>(activities.size()) - listHeight);
    std::size_t frame = 0;
    for (auto _ : state) {
        const double offset = offsets[frame++ % offsets.size()];
        // The list under the bar.
        cairo_save(cr);
        cairo_rectangle(cr, 0, kBarHeight, width, listHeight);
        cairo_clip(cr);
        setHex(cr, 0xE7E7E7);
        cairo_paint(cr);
        for (std::size_t row = static_cast<std::size_t>(offset / kRowHeight); row < activities.size();
             ++row) {
            const double top = kBarHeight + kRowHeight * static_cast<double>(row) - offset;
            if (top > screen.height) {
                break;
            }
            Texts& t = fillSlot(row);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_rectangle(cr, 0, top, width, kRowHeight);
            cairo_fill(cr);
            // The line along the row's top.
            setHex(cr, 0xE7E7E7);
            cairo_rectangle(cr, 0, top, width, 1);
            cairo_fill(cr);
            cairo_set_source_surface(cr, pictures[row % 4], 10, std::round((top + 14) * 2) / 2);
            cairo_rectangle(cr, 10, top + 14, kPictureSide, kPictureSide);
            cairo_fill(cr);
            if (activities[row].recommended) {
                cairo_set_source_surface(cr, badge, 10, std::round((top + 14) * 2) / 2);
                cairo_paint(cr);
            }
            text(t.title, 130, top + 14, 0x000000);
            double x = 130;
            for (std::size_t k = 0; k < 5; ++k) {
                if (t.tagWidths[k] == 0) {
                    continue;
                }
                setHex(cr, tagColours[k]);
                roundedRect(cr, x, top + 40, t.tagWidths[k], 16, 4);
                cairo_fill(cr);
                text(t.tags[k], x, top + 40, 0xFFFFFF);
                x += t.tagWidths[k] + 4;
            }
            text(t.time, 130, top + 64, 0x999999);
            text(t.place, 130, top + 84, 0x999999);
            text(t.watched, 130, top + 104, 0x999999);
            text(t.comments, 138 + t.watchedWidth, top + 104, 0x999999);
        }
        cairo_restore(cr);
        // The bar over it.
        cairo_set_source_surface(cr, bar, 0, 0);
        cairo_rectangle(cr, 0, 0, width, kBarHeight);
        cairo_fill(cr);
        cairo_set_source_surface(cr, back, 22 - cairo_image_surface_get_width(back) / 4.0,
                                 42 - cairo_image_surface_get_height(back) / 4.0);
        cairo_paint(cr);
        for (std::size_t i = 0; i < titles.size(); ++i) {
            text(titles[i], 44 + tabWidth * static_cast<double>(i), 30, i == 0 ? 0xFFFFFF : 0x4C8772);
        }
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, 44 + tabWidth / 2 - 20, 60, 40, 2);
        cairo_fill(cr);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    state.SetItemsProcessed(state.iterations());
    if (const char* out = std::getenv("PELLAK_BENCH_BARE_FRAME_PNG")) {
        cairo_surface_write_to_png(surface, out);
    }
    for (auto& t : texts) {
        for (PangoLayout* l : {t.title, t.time, t.place, t.watched, t.comments}) {
            g_object_unref(l);
        }
        for (PangoLayout* l : t.tags) {
            g_object_unref(l);
        }
    }
    for (PangoLayout* l : titles) {
        g_object_unref(l);
    }
    for (auto* picture : pictures) {
        cairo_surface_destroy(picture);
    }
    for (auto* picture : {badge, back, bar}) {
        cairo_surface_destroy(picture);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_ActivityScrollFrameBarePangoCairo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

PELLAK_BENCHMARK_MAIN();
