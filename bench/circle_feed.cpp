// The campus circle feed:
//  - BM_FeedPageFromReply: one page of 20 posts with pictures, from the reply's text to laid-out
//    rows: the reply parsed, the post records built, the rows measured, the table reloaded and
//    laid out; beside BM_FeedPageBareNlohmannPango, the same text parsed by nlohmann-json and the
//    same post texts laid out by Pango alone;
//  - BM_FeedScrollFrame: one frame of the feed scrolled by 24 points, laid out and drawn; beside
//    BM_FeedScrollFrameBarePangoCairo, the rows in sight drawn straight with Pango and Cairo, all
//    that the app's row shows (round head, sex badge, name, group tag, time, text, pinned mark,
//    pictures, like and comment buttons, separator), their texts laid out once before the frames
//    (the app's labels and drawn lines keep theirs too) and the feed's eight pictures scaled once
//    to the sizes they are drawn at (the app's canvas keeps such a copy), each row drawing the
//    pictures its post shows;
//  - BM_CachePage: the cache's page query over 10,000 cached posts, for the first page (0) and the
//    last (1): paging by key keeps the last page as cheap as the first. The smoke run caches a few
//    hundred (PELLAK_BENCH_CACHED_POSTS).

#include "Entity/CircleListVO.h"
#include "RunSize.h"
#include "ScrollFrames.h"
#include "bench/Main.h"
#include "circle/CircleListCell.h"
#include "circle/CircleListService.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Canvas.h"
#include "kit/graphics/Image.h"
#include "kit/render/Renderer.h"
#include "kit/services/ImageLoader.h"
#include "kit/store/Database.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Circle.h"
#include "util/Common.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The bare frames this process has drawn, in every run of the benchmark (frames_run): what a
// profile of the whole program is divided by for one frame's cost.
std::size_t framesRun = 0;

using namespace kit;
using pellak::CircleListCell;
using pellak::CircleListService;
using pellak::CircleListVO;

constexpr std::size_t kPagePosts = 20;
constexpr double kFrameStep = 24;
constexpr int kCachedPosts = 10000;

// A reply of the post details, as the server sends it: 20 posts with 0 to 9 pictures each.
std::string replyText() {
    nlohmann::json data = nlohmann::json::array();
    for (std::size_t i = 0; i < kPagePosts; ++i) {
        nlohmann::json pictures = nlohmann::json::array();
        for (std::size_t k = 0; k < (i * 7) % 10; ++k) {
            pictures.push_back({{"type", "image"},
                                {"path", "http://127.0.0.1:9/circle/" + std::to_string((i + k) % 8)},
                                {"size", "86.4K"}});
        }
        std::string text = "图书馆五楼的晚霞，今天复习也值了。";
        for (std::size_t k = 0; k < i % 4; ++k) {
            text += "期末周大家一起加油，晚上的星空也很好看。";
        }
        data.push_back({{"userId", std::to_string(i % 6 + 1)},
                        {"nickname", "同学" + std::to_string(i)},
                        {"sex", std::to_string(i % 3)},
                        {"header", "mem://head/" + std::to_string(i % 8)},
                        {"schoolId", "10"},
                        {"circleId", 1000 + i},
                        {"circleRedisKey", "circle:" + std::to_string(1000 + i)},
                        {"gmtCreate", "2026-12-12 10:" + std::to_string(10 + i) + ":00"},
                        {"text", text},
                        {"info", pictures.dump()},
                        {"type", pictures.empty() ? "1" : "2"},
                        {"groupId", 1 + i % 3},
                        {"settop", i < 2 ? 1 : 0},
                        {"comments", i % 5},
                        {"thumbs", i % 7},
                        {"thumbed", 0},
                        {"collected", 0},
                        {"thumbsUser", "一鸣、晓婷"}});
    }
    return nlohmann::json{{"error", 0}, {"data", data}}.dump();
}

// The groups the feed stores when it lists them, so each row shows its post's group.
const char* const kGroups[] = {"学习交流", "失物招领", "二手闲置"};

std::string groupName(long id) {
    return id >= 1 && id <= 3 ? kGroups[id - 1] : "";
}

void storeGroups() {
    std::vector<Value> items;
    for (long id = 1; id <= 3; ++id) {
        auto group = pellak::CircleGroupVO::create();
        group->strGroupID = std::to_string(id);
        group->name = groupName(id);
        items.push_back(Value(std::static_pointer_cast<kit::Object>(group)));
    }
    UserDefaults::standard().setObject(Value(pellak::Common::archiveCarPriceData(Value(Array(items)))),
                                       "kCircleGroup");
}

void fillPictureCache() {
    for (int i = 0; i < 8; ++i) {
        const auto png = Image::imageWithColor(Color(0.1 * i, 0.6, 0.9 - 0.1 * i), {80, 80})->pngData();
        ImageLoader::shared().store("mem://head/" + std::to_string(i), png);
        ImageLoader::shared().store(
            "http://127.0.0.1:9/circle/" + std::to_string(i) + "?imageView2/1/w/160/h/160/q/50", png);
    }
}

class Feed : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<std::shared_ptr<CircleListVO>> posts;
    std::vector<double> heights;
    std::shared_ptr<TableView> table;
    std::shared_ptr<kit::Object> sender = kit::create<kit::Object>();

    void loadView() override {
        table = kit::create<TableView>(Screen::main().bounds());
        table->registerClass<CircleListCell>(CircleListCell::kIdentifier);
        table->setDataSource(std::static_pointer_cast<TableViewDataSource>(sharedAs<Feed>()));
        table->setDelegate(std::static_pointer_cast<TableViewDelegate>(sharedAs<Feed>()));
        setView(table);
    }
    // The reply's text to rows on screen.
    void show(const std::string& text) {
        const Value reply = json::parse(text);
        posts.clear();
        heights.clear();
        for (const auto& item : reply["data"].array().value_or(Array())) {
            if (auto post = pellak::PortAPI::createCircleVOWithDic(*sender, item)) {
                heights.push_back(CircleListCell::caculateCellHeight(*post, true));
                posts.push_back(post);
            }
        }
        table->reloadData();
        table->layoutIfNeeded();
    }
    std::size_t numberOfRowsInSection(TableView&, std::size_t) override { return posts.size(); }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& path) override {
        return heights[path.row];
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath&) override {
        return tableView.dequeueReusableCellWithIdentifier(CircleListCell::kIdentifier);
    }
    void willDisplayCell(TableView&, const std::shared_ptr<TableViewCell>& cell,
                         const IndexPath& path) override {
        if (auto row = std::dynamic_pointer_cast<CircleListCell>(cell)) {
            row->setCellWithVO(posts[path.row], 0, true);
        }
    }
};

struct FeedScreen {
    std::shared_ptr<Window> window;
    std::shared_ptr<Feed> feed;
    FeedScreen() {
        fillPictureCache();
        storeGroups();
        feed = kit::create<Feed>();
        window = kit::create<Window>();
        window->setRootViewController(feed);
        window->makeKeyAndVisible();
        RunLoop::main().runUntilIdle();
        window->layoutIfNeeded();
    }
    ~FeedScreen() {
        window->setRootViewController(nullptr);
        window->setHidden(true);
        Application::reset();
        RunLoop::main().runUntilIdle();
    }
};

void BM_FeedPageFromReply(benchmark::State& state) {
    FeedScreen screen;
    const std::string text = replyText();
    for (auto _ : state) {
        screen.feed->show(text);
        benchmark::DoNotOptimize(screen.feed->heights.data());
    }
    state.SetItemsProcessed(state.iterations() * kPagePosts);
}
BENCHMARK(BM_FeedPageFromReply)->Unit(benchmark::kMillisecond);

// The same reply parsed by nlohmann-json, each post's pictures parsed, and each text laid out by
// Pango at the row's width: the floor of reading and measuring a page.
void BM_FeedPageBareNlohmannPango(benchmark::State& state) {
    const std::string text = replyText();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(surface);
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK SC 15px");
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, static_cast<int>((Screen::main().size().width - 40) * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    for (auto _ : state) {
        const auto reply = nlohmann::json::parse(text);
        double total = 0;
        for (const auto& post : reply["data"]) {
            const auto pictures = nlohmann::json::parse(post.value("info", std::string("[]")));
            pango_layout_set_text(layout, post.value("text", std::string()).c_str(), -1);
            int w = 0, h = 0;
            pango_layout_get_pixel_size(layout, &w, &h);
            total += h + 114 + 85.0 * static_cast<double>((pictures.size() + 2) / 3);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kPagePosts);
    g_object_unref(layout);
    pango_font_description_free(font);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_FeedPageBareNlohmannPango)->Unit(benchmark::kMillisecond);

void BM_FeedScrollFrame(benchmark::State& state) {
    FeedScreen screen;
    screen.feed->show(replyText());
    Canvas canvas(Screen::main().size(), 2);
    auto& table = screen.feed->table;
    for (auto _ : state) {
        Point offset = table->contentOffset();
        double next = offset.y + kFrameStep;
        if (next > table->maximumContentOffset().y) {
            next = table->minimumContentOffset().y;
        }
        table->setContentOffset({offset.x, next});
        screen.window->layoutIfNeeded();
        // As the window draws a frame: black only where the screen leaves the canvas open.
        render::paintUncovered(canvas, Color::blackColor());
        render::drawScreen(canvas);
        benchmark::DoNotOptimize(canvas.nativeContext());
    }
    state.SetItemsProcessed(state.iterations());
    if (std::getenv("PELLAK_BENCH_FRAME_PNG")) {
        // The picture kept is the frame at one offset whatever the frames timed, with the pictures'
        // scaled copies made by then, so two builds' pictures compare byte for byte.
        table->setContentOffset({0, 10 * kFrameStep});
        screen.window->layoutIfNeeded();
        render::paintUncovered(canvas, Color::blackColor());
        render::drawScreen(canvas);
    }
    pellak::bench::keepLastFrame(canvas);
}
BENCHMARK(BM_FeedScrollFrame)->Unit(benchmark::kMillisecond);

// The rows in sight drawn with Pango and Cairo alone, each as the app's cell shows it: its white
// ground over the grey gap and the row's separator, the round head picture and the sex badge, the
// name in its sex's colour, the group tag, the time, the wrapped text (with the pinned mark on
// pinned posts), the picture tiles and the like and comment buttons (icon and count).
void BM_FeedScrollFrameBarePangoCairo(benchmark::State& state) {
    const auto reply = nlohmann::json::parse(replyText());
    const Size screen = Screen::main().size();
    const double width = screen.width;
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(screen.width * 2), static_cast<int>(screen.height * 2));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    // The eight pictures the feed's posts show (as the picture cache holds them: the heads and the
    // tiles of post i and its k-th picture are pictures i % 8 and (i + k) % 8), each scaled once to
    // the sizes it is drawn at, as the app's canvas keeps a scaled copy of a picture, and drawn at
    // whole device pixels.
    auto scaledCopy = [](cairo_surface_t* from, double side, cairo_format_t format) {
        const int w = static_cast<int>(side * 2);
        auto* copy = cairo_image_surface_create(format, w, w);
        cairo_t* c = cairo_create(copy);
        cairo_scale(c, w / static_cast<double>(cairo_image_surface_get_width(from)),
                    w / static_cast<double>(cairo_image_surface_get_height(from)));
        cairo_set_source_surface(c, from, 0, 0);
        // Its edges padded, as the app's copies are, rather than faded into the black around it.
        cairo_pattern_set_extend(cairo_get_source(c), CAIRO_EXTEND_PAD);
        cairo_paint(c);
        cairo_destroy(c);
        cairo_surface_set_device_scale(copy, 2, 2);
        return copy;
    };
    constexpr std::size_t kPictures = 8;
    std::array<cairo_surface_t*, kPictures> heads{}, tiles{}, singles{};
    for (std::size_t i = 0; i < kPictures; ++i) {
        auto* file = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 80, 80);
        cairo_t* t = cairo_create(file);
        const double step = 0.1 * static_cast<double>(i);
        cairo_set_source_rgb(t, step, 0.6, 0.9 - step);
        cairo_paint(t);
        cairo_destroy(t);
        heads[i] = scaledCopy(file, 40, CAIRO_FORMAT_RGB24);
        tiles[i] = scaledCopy(file, 80, CAIRO_FORMAT_RGB24);
        singles[i] = scaledCopy(file, 150, CAIRO_FORMAT_RGB24);
        cairo_surface_destroy(file);
    }
    auto icon = [](const char* name, double side) {
        const char* folder = std::getenv("PELLAK_RESOURCES");
        const std::string path = std::string(folder ? folder : "resources") + "/images/" + name + "@2x.png";
        cairo_surface_t* file = cairo_image_surface_create_from_png(path.c_str());
        if (side <= 0) {
            cairo_surface_set_device_scale(file, 2, 2);
            return file;
        }
        const int w = static_cast<int>(side * 2);
        auto* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, w);
        cairo_t* c = cairo_create(copy);
        if (cairo_image_surface_get_width(file) > 0) {
            cairo_scale(c, w / static_cast<double>(cairo_image_surface_get_width(file)),
                        w / static_cast<double>(cairo_image_surface_get_height(file)));
        }
        cairo_set_source_surface(c, file, 0, 0);
        cairo_paint(c);
        cairo_destroy(c);
        cairo_surface_destroy(file);
        cairo_surface_set_device_scale(copy, 2, 2);
        return copy;
    };
    cairo_surface_t* like = icon("like_unselect", 0);
    cairo_surface_t* comment = icon("message", 0);
    cairo_surface_t* badges[2] = {icon("male_circle_defult", 14), icon("female_cirle_defult_", 14)};
    auto pixel = [](double points) { return std::round(points * 2) / 2; };
    auto setHex = [&](unsigned rgb) {
        cairo_set_source_rgb(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                             (rgb & 0xff) / 255.0);
    };
    auto makeLayout = [&](const std::string& text, const char* font, double layoutWidth, PangoAlignment align,
                          bool wrap) {
        PangoFontDescription* description = pango_font_description_from_string(font);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        pango_layout_set_width(layout, static_cast<int>(layoutWidth * PANGO_SCALE));
        if (wrap) {
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        } else {
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        }
        pango_layout_set_alignment(layout, align);
        pango_layout_set_text(layout, text.c_str(), -1);
        return layout;
    };
    // Each post's texts laid out once, as a toolkit's labels keep their layouts (the app's rows
    // keep theirs).
    struct Post {
        PangoLayout* name;
        PangoLayout* tag;
        PangoLayout* date;
        PangoLayout* text;
        PangoLayout* likes;
        PangoLayout* comments;
        double textHeight;
        std::size_t pictures;
        int sex;
        bool pinned;
        unsigned nameColour;
        double top;
        std::size_t index;
    };
    std::vector<Post> posts;
    PangoLayout* pinMark = makeLayout("置顶", "Noto Sans CJK SC 10px", 26, PANGO_ALIGN_CENTER, false);
    double y = 0;
    for (const auto& item : reply["data"]) {
        Post post{};
        post.sex = std::stoi(item.value("sex", std::string("0")));
        post.pinned = item.value("settop", 0) == 1;
        post.nameColour = post.sex == 2 ? 0xF729AC : post.sex == 1 ? 0x5AA6FF : 0x808080;
        const std::string time = item.value("gmtCreate", std::string());
        const std::string date = time.substr(5, 2) + "/" + time.substr(8, 2) + " " + time.substr(11, 5);
        const std::string text = (post.pinned ? "        " : "") + item.value("text", std::string());
        post.name = makeLayout(item.value("nickname", std::string()), "Noto Sans CJK SC 15px", width - 170,
                               PANGO_ALIGN_LEFT, false);
        post.tag = makeLayout(groupName(item.value("groupId", 0)), "Noto Sans CJK SC 12px", 100,
                              PANGO_ALIGN_RIGHT, false);
        post.date = makeLayout(date, "Noto Sans CJK SC 12px", width - 80, PANGO_ALIGN_LEFT, false);
        post.text = makeLayout(text, "Noto Sans CJK SC 15px", width - 40, PANGO_ALIGN_LEFT, true);
        post.likes = makeLayout(std::to_string(item.value("thumbs", 0)), "Noto Sans CJK SC 13px", 70,
                                PANGO_ALIGN_LEFT, false);
        post.comments = makeLayout(std::to_string(item.value("comments", 0)), "Noto Sans CJK SC 13px", 70,
                                   PANGO_ALIGN_LEFT, false);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(post.text, &w, &h);
        post.textHeight = h;
        post.pictures = nlohmann::json::parse(item.value("info", std::string("[]"))).size();
        post.top = y;
        y += h + 114 +
             (post.pictures == 0   ? 0
              : post.pictures == 1 ? 150
                                   : 85.0 * static_cast<double>((post.pictures + 2) / 3));
        post.index = posts.size();
        posts.push_back(post);
    }
    const double contentHeight = y;
    // Text centred in its label's height, as a label sets it.
    auto text = [&](PangoLayout* layout, double x, double top, double height, unsigned rgb) {
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        setHex(rgb);
        cairo_move_to(cr, x, top + (height - h) / 2);
        pango_cairo_show_layout(cr, layout);
    };
    // A button's icon and count, centred together in its 70 x 30 frame.
    auto button = [&](cairo_surface_t* image, PangoLayout* title, double x, double top) {
        const double iw = cairo_image_surface_get_width(image) / 2.0;
        const double ih = cairo_image_surface_get_height(image) / 2.0;
        int tw = 0, th = 0;
        pango_layout_get_pixel_size(title, &tw, &th);
        const double left = x + (70 - iw - tw) / 2;
        cairo_set_source_surface(cr, image, pixel(left), pixel(top + (30 - ih) / 2));
        cairo_paint(cr);
        text(title, left + iw, top, 30, 0x8a8f99);
    };
    double offset = 0;
    for (auto _ : state) {
        ++framesRun;
        offset += kFrameStep;
        if (offset > contentHeight - screen.height) {
            offset = 0;
        }
        setHex(0xE7E7E7);
        cairo_paint(cr);
        for (std::size_t i = 0; i < posts.size(); ++i) {
            const Post& post = posts[i];
            const double top = post.top - offset;
            const double bottom = (i + 1 < posts.size() ? posts[i + 1].top : contentHeight) - offset;
            if (bottom < 0 || top > screen.height) {
                continue;
            }
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_rectangle(cr, 0, top, width, bottom - top - 8);
            cairo_fill(cr);
            setHex(0xC8C7CC);
            cairo_rectangle(cr, 15, bottom - 0.5, width - 15, 0.5);
            cairo_fill(cr);
            // The round head: its scaled copy filling a circle.
            cairo_set_source_surface(cr, heads[post.index % kPictures], 10, pixel(top + 10));
            cairo_arc(cr, 30, pixel(top + 10) + 20, 20, 0, 2 * G_PI);
            cairo_fill(cr);
            if (post.sex == 1 || post.sex == 2) {
                cairo_set_source_surface(cr, badges[post.sex - 1], 38, pixel(top + 38));
                cairo_paint(cr);
            }
            text(post.name, 60, top + 12, 20, post.nameColour);
            text(post.tag, width - 110, top + 12, 18, 0x32cbbb);
            text(post.date, 60, top + 34, 16, 0x999999);
            text(post.text, 20, top + 60, post.textHeight, 0x333333);
            if (post.pinned) {
                setHex(0xFF7F3F);
                cairo_new_sub_path(cr);
                cairo_arc(cr, 43, top + 65, 3, -G_PI / 2, 0);
                cairo_arc(cr, 43, top + 75, 3, 0, G_PI / 2);
                cairo_arc(cr, 23, top + 75, 3, G_PI / 2, G_PI);
                cairo_arc(cr, 23, top + 65, 3, G_PI, 3 * G_PI / 2);
                cairo_close_path(cr);
                cairo_fill(cr);
                text(pinMark, 20, top + 62, 16, 0xFFFFFF);
            }
            const double pictureTop = top + 64 + post.textHeight;
            for (std::size_t k = 0; k < post.pictures; ++k) {
                if (post.pictures == 1) {
                    cairo_set_source_surface(cr, singles[(post.index + k) % kPictures], 20,
                                             pixel(pictureTop));
                } else {
                    cairo_set_source_surface(cr, tiles[(post.index + k) % kPictures],
                                             20 + 85.0 * static_cast<double>(k % 3),
                                             pixel(pictureTop + 85.0 * static_cast<double>(k / 3)));
                }
                cairo_paint(cr);
            }
            const double buttons = bottom - 8 - 46;
            button(like, post.likes, 14, buttons);
            button(comment, post.comments, 94, buttons);
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    state.counters["frames_run"] = static_cast<double>(framesRun);
    state.SetItemsProcessed(state.iterations());
    if (const char* out = std::getenv("PELLAK_BENCH_BARE_FRAME_PNG")) {
        cairo_surface_write_to_png(surface, out);
    }
    for (const auto& post : posts) {
        for (PangoLayout* layout : {post.name, post.tag, post.date, post.text, post.likes, post.comments}) {
            g_object_unref(layout);
        }
    }
    g_object_unref(pinMark);
    for (std::size_t i = 0; i < kPictures; ++i) {
        for (auto* image : {heads[i], tiles[i], singles[i]}) {
            cairo_surface_destroy(image);
        }
    }
    for (auto* image : {like, comment, badges[0], badges[1]}) {
        cairo_surface_destroy(image);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_FeedScrollFrameBarePangoCairo)->Unit(benchmark::kMillisecond);

// 10,000 cached posts of one school, in a sandbox of their own (the school is read from the user
// defaults).
struct Cache {
    std::filesystem::path home;
    kit::sql::Database db;
    std::vector<CircleListService::PageKey> pageStarts;

    Cache() {
        home = std::filesystem::temp_directory_path() / ("pellak-bench-circle-" + std::to_string(::getpid()));
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        kit::Sandbox::setHome(home);
        kit::UserDefaults::resetStandard();
        kit::UserDefaults::standard().setObject(kit::Value("10"), "userSchoolId");
        db.open(home / "circle.sqlite");
        auto& cache = *CircleListService::sharedInstance();
        kit::sql::Transaction tx(db);
        const int count = pellak::bench::runSize("PELLAK_BENCH_CACHED_POSTS", kCachedPosts);
        for (int i = 0; i < count; ++i) {
            auto post = CircleListVO::create();
            post->circleId = std::to_string(100000 + i);
            post->circleRedisKey = "circle:" + *post->circleId;
            post->schoolId = "10";
            post->groupId = std::to_string(1 + i % 3);
            post->text = "图书馆五楼的晚霞，今天复习也值了。" + std::to_string(i);
            post->nickname = "同学";
            char time[32];
            std::snprintf(time, sizeof time, "2026-%02d-%02d %02d:%02d:00", 1 + i / 1000, 1 + (i / 40) % 25,
                          (i / 2) % 24, i % 60);
            post->gmtCreate = time;
            cache.saveCircle(*post, db);
        }
        tx.commit();
        // The key after which each page starts, walking the whole list once.
        std::optional<CircleListService::PageKey> after;
        while (true) {
            auto page = cache.getCircleListPage(0, after, 20, db);
            if (page.empty()) {
                break;
            }
            pageStarts.push_back(after.value_or(CircleListService::PageKey{}));
            after = CircleListService::PageKey{*page.back()->gmtCreate, *page.back()->circleId};
        }
    }
    ~Cache() {
        db.close();
        kit::Sandbox::setHome({});
        std::filesystem::remove_all(home);
    }
};

Cache& cache() {
    static Cache c;
    return c;
}

void BM_CachePage(benchmark::State& state) {
    auto& c = cache();
    const bool last = state.range(0) == 1;
    std::optional<CircleListService::PageKey> after;
    if (last && !c.pageStarts.empty()) {
        after = c.pageStarts.back();
    }
    auto& service = *CircleListService::sharedInstance();
    for (auto _ : state) {
        auto page = service.getCircleListPage(0, after, 20, c.db);
        benchmark::DoNotOptimize(page.data());
    }
    state.SetLabel(last ? "last page" : "first page");
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_CachePage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

PELLAK_BENCHMARK_MAIN();
