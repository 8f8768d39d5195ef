// The app bundle's resources: every picture the screens load by name, the emoticon table, the
// strings tables and the message chime, as the build puts them into the resources folder.

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Json.h"
#include "kit/graphics/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace pellak {
namespace {

// Every picture name the screens load, written as they write it.
constexpr std::string_view kPictureNames = R"(
loading loadingEmpty loadingError loading_cry_black common_img_info zhucheImage
common_cell_fullCorner_nor common_cell_fullCorner_hl common_cell_topCorner_nor
common_cell_topCorner_hl common_cell_top2Corner_nor common_cell_top2Corner_hl
common_cell_middleCorner_nor common_cell_middleCorner_hl common_cell_middle2Corner_nor
common_cell_middle2Corner_hl common_cell_bottomCorner_nor common_cell_bottomCorner_hl
common_btn_red_nor common_btn_red_hl common_btn_blue_nor common_btn_blue_hl common_btn_white_nor
common_btn_white_hl common_btn_price_nor common_btn_price_hl common_btn_green_nor navLeftPoint
expression_0 expression_1 expression_2 expression_3 expression_4 expression_5 expression_6
expression_7 expression_8 expression_9 expression_10 expression_11 expression_12 expression_13
expression_14 expression_15 expression_16 expression_17 expression_18 expression_19
expression_20 expression_21 expression_22 expression_23 expression_24 expression_25
expression_26 expression_27 expression_28 expression_29 expression_30 expression_31
expression_32 expression_33 expression_34 expression_35 expression_36 expression_37
expression_38 expression_39 expression_40 expression_41 expression_42 expression_43
expression_44 expression_45 expression_46 expression_47 expression_48 expression_49 right_bac
spaider_color courceSelectedStar courceUnSelectedStar circle_picChoose_back separetLine pic_tool
pic_delete pic_reload pic_down delete_red ic_default_retangle ic_default_quadrate
img_loading_none image_load_defalut image_load_defalut2 head_default touxiang_bg
chat_bottom_up_nor common_navbar_back_nor common_navbar_back_hl common_navbar_back_nor@2x
changeschool_people message_button spadier bg_skip adver1_1.png adver1_2.png adver1_3.png
adver1_4.png adver2_1.png adver2_2.png adver2_3.png adver2_4.png adver3_1.png adver3_2.png
adver3_3.png adver3_4.png adver4_1.png adver4_2.png adver4_3.png adver4_4.png tab_home_nor
tab_home_click tab_find_nor tab_find_click tab_school_circle_nor tab_school_circle
tab_message_nor tab_message_click ic_main_mine_f ic_main_mine_t left_back_image left_setting
ic_home_profile_normal ic_home_profile_pressed ic_home_contacts_normal ic_home_contacts_pressed
ic_home_notification_normal ic_home_notification_pressed ic_home_report_normal
ic_home_report_pressed ic_home_syllabus_normal ic_home_syllabus_pressed ic_home_classroom_normal
ic_home_classroom_pressed ic_home_activities_normal ic_home_activities_pressed
ic_home_online_normal ic_home_online_pressed ic_home_bazaar_normal ic_home_bazaar_pressed
ic_home_lost_normal ic_home_lost_pressed ic_home_add_normal ic_home_add_pressed
ic_home_welcome_normal welcomImage Welcome2 main_back_Image tipsLeftUp tipsRightUp tipsLeftDown
tipsRightDown tipsHead tipsRect tipsCancle check_login_Image check_login_back_Image
login_head_Image ic_setting_notice ic_setting_cache ic_setting_black ic_setting_feedback
ic_setting_protocol ic_setting_about ic_setting_share icon_120x120 origeBack
newsinglecenterheadviewback setting wallet ic_mine_cash slice1 notepad Forma1 UserInfoRight
default defaultSelect userTime_add right_image show_pic_detail_edit show_pic_detail_download
male_circle female_circle user_head_defalut user_head_defalut@2x.png Web_refresh 扫描框.png 扫描线.png
tixing@2x.png icon_add icon_public icon_join icon_collection activity_status_starting
activity_status_nostart activity_status_finish activity_join_select activity_join_no
activity_people play_add play_added filter_icon jujue_2x_.png tongguo_2x_ yiju_2x_.png
quxiao_2x_.png xiaoxi_2x_.png yichang_2x_ gouxuan_2x_ ic_campus_cancel_2x_ check-ping
check-ping@3x.png xuanfuanniu@2x.png baocun@2x.png mezuzhi@2x.png meshetuan@2x.png
biaoqian@2x.png jiaruzuzhi@2x.png tianjia@2x.png shaixuan@2x.png Timer@2x.png Screen@2x.png
bg_syllabus1 bg_syllabus2 bg_syllabus3 bg_syllabus4.jpg bg_syllabus5.jpg bg_syllabus6.jpg
bg_syllabus7.jpg Forma skin ic_course_add corner checkGay score_check_in_Image people_login
cource_detail_cell_back ic_func_refresh ic_checkbox_t ic_checkbox_f score_cet4_pass_back_Image
score_cet4_unpass_back_Image score_line_green score_line_gray pangxie.png like_select
like_unselect message male_circle_defult female_cirle_defult_ ic_triangle collect_select
collect_unselect share addBtn market_doing market_done market_close FindLost_find FindLost_lost
FindLost_do Lost_do system_remand userRetrunImage comment_back comment system chatto_bg_normal
chatfrom_bg_normal chat_bottom_voice_nor chat_bottom_smile_nor.png chat_bottom_keyboard_nor.png
message_no_send nameCard school_> ic_select ic_search ic_recommend add_photo
)";

// Splits on whitespace of any kind, so the line breaks of the raw string above separate names just
// as spaces do, and the newline it opens with gives no empty word. A name may hold any other
// character, as "school_>" does, but a space would break it into two names.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::istringstream in{std::string(text)};
    std::string word;
    while (in >> word) {
        out.push_back(word);
    }
    return out;
}

// Reads the whole file in binary mode, so no byte is translated; the chime test counts on that
// when it compares lengths in the header with the file's size. A file that cannot be opened gives
// an empty string and no error, so callers notice it only by what they then fail to find in the
// text.
std::string readBundleFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// One picture row of the table the pictures are drawn from: its size and cap insets.
struct Row {
    // In points, as Image::size() gives it, not in pixels. It keeps its default value when the
    // size column holds no 'x'.
    kit::Size size;
    std::string caps; // "-", "half" or "top/left/bottom/right"
    // The name of the picture this row repeats, without its leading '='; empty for a row that
    // stands for itself.
    std::string alias;
};

// Reads images.tsv into rows keyed by picture name. A row has five tab-separated columns, of which
// four are used: the name, the size, the caps (fourth) and the alias (fifth). A second pass then
// completes the aliases, since a row may repeat a picture that comes later in the file. Without
// the file the map is empty, which SetUp reports.
std::map<std::string, Row> readTable() {
    std::map<std::string, Row> rows;
    auto path = kit::Bundle::main().pathForResource("images", "tsv");
    if (!path) {
        return rows;
    }
    std::istringstream in(readBundleFile(*path));
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and lines marked with one of these three characters are not picture rows.
        if (line.empty() || line[0] == '#' || line[0] == '%' || line[0] == '@') {
            continue;
        }
        std::vector<std::string> columns;
        std::istringstream cells(line);
        std::string cell;
        // No cell comes out after a tab that ends the line, so the fifth column must hold some
        // text for the row to count as five.
        while (std::getline(cells, cell, '\t')) {
            columns.push_back(cell);
        }
        // A line with any other number of columns is dropped without a word. A picture lost this
        // way shows up later, as a name with no row in the table.
        if (columns.size() != 5) {
            continue;
        }
        Row row;
        // "71x101.5" has its 'x' at index 2, so the width is read from "71" and the height from
        // "101.5".
        if (auto x = columns[1].find('x'); x != std::string::npos) {
            row.size = {std::stod(columns[1].substr(0, x)), std::stod(columns[1].substr(x + 1))};
        }
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. "caps=half" becomes "half", and text without the prefix becomes "-",
        // meaning not stretchable.
        row.caps = columns[3].rfind("caps=", 0) == 0 ? columns[3].substr(5) : "-";
        if (!columns[4].empty() && columns[4][0] == '=') {
            row.alias = columns[4].substr(1);
        }
        // Should a name appear twice, the later row replaces the earlier one.
        rows[columns[0]] = row;
    }
    // An alias has the size and caps of the picture it repeats.
    for (auto& [name, row] : rows) {
        // The count comes first because rows[...] would insert an empty row for an unknown name
        // while the loop is walking the map. An alias whose target is absent keeps the size and
        // caps of its own line.
        if (!row.alias.empty() && rows.count(row.alias)) {
            row.size = rows[row.alias].size;
            row.caps = rows[row.alias].caps;
        }
    }
    return rows;
}

double scaleOfName(const std::string& name) {
    return name.find("@3x") != std::string::npos ? 3 : 2;
}

// Gives each test a freshly read picture table and an emptied cache of named images, so that a
// test does not depend on what an earlier one loaded.
class BundleResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Bundle::resetMain();
        kit::Image::clearNamedCache();
        table_ = readTable();
        // A fatal failure in SetUp keeps the test body from running, so a missing or unreadable
        // table is reported once, with the folder searched, and not as a run of missing names.
        ASSERT_FALSE(table_.empty()) << "no picture table in " << kit::Bundle::main().resourcePath();
    }
    // Cleared again so that the images loaded here do not stay behind for the next tests of the
    // same process.
    void TearDown() override { kit::Image::clearNamedCache(); }

    // Keyed by the exact spelling in the table's first column, including any "@2x" or ".png".
    std::map<std::string, Row> table_;
};

// Holds three things against each other: the hand-kept name list, the picture table and the images
// the bundle delivers. The table lookup is exact, so a name listed with its extension needs a row
// spelled with it too; an alias row serves for that.
TEST_F(BundleResourcesTest, EveryNameTheScreensLoadResolvesAtTheSizeOfItsRow) {
    std::vector<std::string> names = words(kPictureNames);
    // The weather pictures are numbered without a gap from 0 to 47, so their names are built here
    // and not listed above.
    for (int code = 0; code <= 47; ++code) {
        names.push_back("weather_" + std::to_string(code));
    }
    names.push_back("weather_3200"); // not available
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto row = table_.find(name);
        // Fatal, because the row is dereferenced below. The first name without a row or an image
        // therefore ends the test, and the trace tells which one it was.
        ASSERT_NE(row, table_.end()) << "no row in the picture table";
        auto image = kit::Image::named(name);
        ASSERT_TRUE(image) << "does not resolve";
        EXPECT_EQ(image->size(), row->second.size);
        EXPECT_EQ(image->scale(), scaleOfName(name));
    }
}

// The list above is kept by hand; the sources are the truth. Every picture name written out in
// the code of kit/ and src/ must be in the bundle: a missing one draws nothing where the screen
// shows a mark, a glass or a ribbon.
TEST_F(BundleResourcesTest, EveryPictureNameWrittenInTheSourcesIsInTheBundle) {
    // Matches only a call whose whole argument is one literal, because the closing parenthesis
    // must follow the quote. A name put together from parts, such as "expression_" plus a number,
    // is passed over. The raw string needs its own delimiter since the pattern itself contains a
    // parenthesis followed by a quote.
    const std::regex named(R"re(Image::named\("([^"]+)"\))re");
    std::size_t checked = 0;
    for (const char* area : {"kit", "src"}) {
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(std::filesystem::path(PELLAK_SOURCE_DIR) / area)) {
            const auto extension = entry.path().extension();
            // Only regular C++ files count; a directory that happens to end in ".h" is walked into
            // but not read.
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) {
                continue;
            }
            // Must stay alive and unchanged through the loop below, because the regex iterator
            // holds positions inside this string and copies nothing.
            const std::string text = readBundleFile(entry.path());
            // (Most files name no picture; the expression runs only over those that do.)
            if (text.find("Image::named(\"") == std::string::npos) {
                continue;
            }
            for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it) {
                const std::string name = (*it)[1];
                ++checked;
                // Not fatal, so that one run lists every missing name together with the file that
                // asks for it.
                EXPECT_TRUE(kit::Image::named(name))
                    << "\"" << name << "\" (" << entry.path().lexically_relative(PELLAK_SOURCE_DIR).string()
                    << ") is not in the bundle";
            }
        }
    }
    // Without a lower bound the test would pass if the pattern stopped matching the way the
    // sources write the call. The count is of calls, so a name used in two places counts twice.
    EXPECT_GT(checked, 100u);
}

// These sizes are written out by hand and do not come from the picture table. A row and its
// picture that were changed together would still agree in the first test, but they fail here if a
// screen's layout depends on the old size.
TEST_F(BundleResourcesTest, PicturesHaveTheSizesTheirScreensLayOut) {
    struct Case {
        const char* name;
        // In points. At scale 2, the 71 by 101.5 of "changeschool_people" is a picture of 142 by
        // 203 pixels, which is how half points come about.
        double width, height;
    };
    const Case cases[] = {
        {"loading", 35, 35},
        {"zhucheImage", 60, 60},
        {"right_bac", 99, 50},
        {"spaider_color", 300, 1},
        {"circle_picChoose_back", 100, 102},
        {"separetLine", 80, 1},
        {"pic_tool", 24, 24},
        {"pic_delete", 24, 24},
        {"head_default", 34, 34},
        {"touxiang_bg", 40, 40},
        {"chat_bottom_up_nor", 26, 26},
        {"common_navbar_back_nor", 14, 21},
        {"changeschool_people", 71, 101.5},
        {"bg_skip", 50, 50},
        {"tipsCancle", 25, 25},
        {"activity_people", 35, 35},
        {"filter_icon", 20, 22.5},
        {"jujue_2x_.png", 21.5, 21.5},
        {"tongguo_2x_", 21.5, 21.5},
        {"yiju_2x_.png", 21.5, 21.5},
        {"quxiao_2x_.png", 21.5, 21.5},
        {"xiaoxi_2x_.png", 21.5, 21.5},
        {"yichang_2x_", 21.5, 21.5},
        {"shaixuan@2x.png", 21.5, 21.5},
        {"ic_campus_cancel_2x_", 15, 15},
        {"xuanfuanniu@2x.png", 40, 40},
        {"baocun@2x.png", 24, 24},
        {"skin", 35, 40},
        {"checkGay", 12, 22},
        {"score_check_in_Image", 24, 24},
        {"people_login", 25, 23},
        {"cource_detail_cell_back", 80, 44},
        {"pangxie.png", 192, 130},
        {"message_no_send", 30, 30},
        {"nameCard", 56, 90},
        {"school_>", 7.5, 10},
        {"扫描框.png", 180, 180},
        {"扫描线.png", 180, 2},
        // The guide pages: one set for each screen-height class.
        {"adver1_1.png", 320, 480},
        {"adver2_3.png", 320, 568},
        {"adver3_4.png", 375, 667},
        {"adver4_2.png", 414, 736},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = kit::Image::named(c.name);
        ASSERT_TRUE(image);
        // An exact comparison works because the sizes listed are whole or half numbers, which a
        // double holds without rounding.
        EXPECT_EQ(image->size(), kit::Size(c.width, c.height));
    }

    // The web screen's refresh button is a tenth of its picture.
    auto refresh = kit::Image::named("Web_refresh");
    ASSERT_TRUE(refresh);
    EXPECT_EQ(refresh->size().width, refresh->size().height);
    // With the next line this asks for a button of 30 to 60 points, so the picture itself must
    // measure between 300 and 600 points a side.
    EXPECT_GE(refresh->size().height / 10, 30);
    EXPECT_LE(refresh->size().height / 10, 60);

    // The share picture is 120 pixels square; emoticons are square.
    auto icon = kit::Image::named("icon_120x120");
    ASSERT_TRUE(icon);
    // Checked in pixels and not in points: at scale 2 the same picture is only 60 points wide.
    EXPECT_EQ(icon->pixelWidth(), 120);
    EXPECT_EQ(icon->pixelHeight(), 120);
    for (int i = 0; i < 50; ++i) {
        // Asked for with ".png" here, while the name list has the same fifty without it, so both
        // spellings are covered.
        auto emoticon = kit::Image::named("expression_" + std::to_string(i) + ".png");
        ASSERT_TRUE(emoticon) << i;
        EXPECT_EQ(emoticon->size().width, emoticon->size().height) << i;
    }
}

// The number of frames is fixed here because it belongs to the drawing: with one spoke per step,
// twelve frames make a full turn and the animation can repeat without a jump.
TEST_F(BundleResourcesTest, LoadingIsASpinnerOfTwelveFrames) {
    auto loading = kit::Image::named("loading");
    ASSERT_TRUE(loading);
    ASSERT_TRUE(loading->isAnimated());
    // Fatal, since frames 0 and 11 are indexed below.
    ASSERT_EQ(loading->images().size(), 12u);
    for (const auto& frame : loading->images()) {
        // A frame of another size would make the spinner shift or change size while it turns.
        EXPECT_EQ(frame->size(), kit::Size(35, 35));
    }
    // Each frame turns the spinner on by one spoke.
    EXPECT_NE(loading->images()[0]->pixels(), loading->images()[1]->pixels());
    EXPECT_EQ(loading->images()[0]->pixels().size(), loading->images()[11]->pixels().size());
}

// "Nothing found" shows an empty tray on the bar-coloured disc, not a tick mark that reads as
// "done": the tray's flat bottom is drawn, the middle of where a tick would run is not.
TEST_F(BundleResourcesTest, TheEmptyStateIsAnEmptyTray) {
    auto empty = kit::Image::named("loadingEmpty");
    ASSERT_TRUE(empty);
    // Fatal, because the pixel positions below are worked out for a picture of 35 points, that is
    // 70 by 70 pixels.
    ASSERT_EQ(empty->size(), kit::Size(35, 35));
    // A point of the tray's 24-point grid (placed at 17.5, 17.5, 1.05 points a unit) in pixels.
    const auto at = [&](double gx, double gy) {
        // The grid's middle, 12, falls on the picture's middle, 17.5 points, and the final factor
        // 2 turns points into pixels. For the grid point (12, 18.5), x is 17.5 * 2 = 35 and y is
        // (17.5 + 6.5 * 1.05) * 2 = 48.65, cut to 48.
        return empty->colorAt(static_cast<int>((17.5 + (gx - 12) * 1.05) * 2),
                              static_cast<int>((17.5 + (gy - 12) * 1.05) * 2));
    };
    // Slightly below full white is accepted, so a little blending at an edge does not fail the
    // test.
    const auto isWhite = [](const kit::Color& c) {
        return c.red() > 0.95 && c.green() > 0.95 && c.blue() > 0.95;
    };
    // Left, middle and right of the bottom line, at pixel columns 22, 35 and 47, so a line that is
    // broken or too short is noticed.
    for (double x : {6.0, 12.0, 18.0}) {
        EXPECT_TRUE(isWhite(at(x, 18.5))) << "the tray's bottom at " << x;
    }
    EXPECT_TRUE(isWhite(at(12, 6.5))) << "its back rim";
    EXPECT_FALSE(isWhite(at(14, 12.5))) << "no tick across the middle";
    EXPECT_FALSE(isWhite(at(12, 11))) << "the tray is empty";
}

// A stretchable picture stretches cleanly when every row of its stretched middle is one colour
// across and every column of it is one colour down, so drawing it larger repeats pixels and
// never smears a corner, a border or a pointer.
TEST_F(BundleResourcesTest, StretchablePicturesHaveUniformMiddles) {
    int checked = 0;
    for (const auto& [name, row] : table_) {
        if (row.caps == "-") {
            continue;
        }
        SCOPED_TRACE(name);
        auto image = kit::Image::named(name);
        ASSERT_TRUE(image);
        // The caps of this row in points, filled in by one of the two branches below.
        double top = 0, left = 0, bottom = 0, right = 0;
        if (row.caps == "half") {
            // The platform's half-size caps: whole points, a one-point middle.
            left = std::floor(row.size.width / 2);
            top = std::floor(row.size.height / 2);
            // The single middle point is taken off the far side. A width of 40 gives 20 on the
            // left and 19 on the right; a width of 35 gives 17 on both.
            right = row.size.width - left - 1;
            bottom = row.size.height - top - 1;
        } else {
            // The order in the text is top, left, bottom, right. Fewer than four numbers is a
            // broken row, and going on would test with caps left at 0.
            ASSERT_EQ(std::sscanf(row.caps.c_str(), "%lf/%lf/%lf/%lf", &top, &left, &bottom, &right), 4);
        }
        const double s = image->scale();
        // Turns the caps into pixel columns: x0 is the first column of the middle and x1 the one
        // just past its last. A 35-point picture at scale 2 with half caps has x0 = 34 and x1 = 70
        // - 34 = 36, so its middle is two pixels wide.
        const int x0 = static_cast<int>(left * s), x1 = image->pixelWidth() - static_cast<int>(right * s);
        const int y0 = static_cast<int>(top * s), y1 = image->pixelHeight() - static_cast<int>(bottom * s);
        // Caps that meet or overlap leave no middle to stretch, and the loops below would then
        // pass without comparing anything.
        ASSERT_LT(x0, x1);
        ASSERT_LT(y0, y1);
        // With no caps across, the whole width is scaled and need not be uniform (the same down).
        if (left + right > 0) {
            // Goes over the full height, the rows within the top and bottom caps included, since
            // these are stretched across as well. Each row is compared only with its own first
            // middle pixel, so the colour may change from one row to the next.
            for (int y = 0; y < image->pixelHeight(); ++y) {
                for (int x = x0 + 1; x < x1; ++x) {
                    ASSERT_EQ(image->pixel(x, y), image->pixel(x0, y)) << "column " << x << ", row " << y;
                }
            }
        }
        // The same check turned by a quarter. Where a picture has caps in both directions, the two
        // checks together make its centre a single colour.
        if (top + bottom > 0) {
            for (int x = 0; x < image->pixelWidth(); ++x) {
                for (int y = y0 + 1; y < y1; ++y) {
                    ASSERT_EQ(image->pixel(x, y), image->pixel(x, y0)) << "column " << x << ", row " << y;
                }
            }
        }
        ++checked;
    }
    // Guards against a caps column that is no longer understood, which would turn every row into
    // "-" and leave nothing checked. Alias rows count too, because they carry the caps of their
    // target.
    EXPECT_GE(checked, 25); // cells, buttons, bubbles and the rank badge
}

// The position of a code is also the number of its picture: "[爱心]" is first and must map to
// "expression_0", "[自信]" is last and must map to "expression_49". Moving an entry without
// renumbering the pictures breaks the test.
TEST_F(BundleResourcesTest, EmoticonTableListsTheFiftyCodesInOrder) {
    const char* codes[] = {
        "[爱心]", "[鄙视]", "[闭嘴]", "[便便]", "[打脸]", "[大笑]", "[得意]", "[低调]", "[滴汗]", "[点赞]",
        "[发财]", "[发呆]", "[发困]", "[发怒]", "[服了]", "[尴尬]", "[感动]", "[害羞]", "[好色]", "[坏笑]",
        "[惊讶]", "[瞌睡]", "[抠鼻]", "[哭泣]", "[泪目]", "[茫然]", "[难过]", "[难受]", "[呕吐]", "[祈求]",
        "[气愤]", "[敲头]", "[亲亲]", "[亲吻]", "[人品]", "[胜利]", "[调皮]", "[痛苦]", "[偷笑]", "[投降]",
        "[微笑]", "[无趣]", "[无视]", "[戴花]", "[嘘嘘]", "[眩晕]", "[疑问]", "[再见]", "[抓狂]", "[自信]"};
    auto path = kit::Bundle::main().pathForResource("_expression_zhuanhuan", "json");
    ASSERT_TRUE(path);
    kit::Value table = kit::json::parse(readBundleFile(*path));
    std::optional<kit::Dictionary> entries = table.dictionary();
    ASSERT_TRUE(entries);
    // Fatal, as the loop below uses its counter to index the fifty codes and must not run past
    // them.
    ASSERT_EQ(entries->count(), 50u);
    std::size_t i = 0;
    for (const auto& [code, picture] : *entries) {
        SCOPED_TRACE(code);
        EXPECT_EQ(code, codes[i]);
        EXPECT_EQ(picture.stringValue(), "expression_" + std::to_string(i));
        EXPECT_TRUE(kit::Image::named(picture.stringValue()));
        ++i;
    }
}

// Checks that each listed key has some text, not what the text says, so wording can change freely.
// A key that is added to a table goes unnoticed until it is listed here as well.
TEST_F(BundleResourcesTest, StringsTablesHoldTheirKeys) {
    struct Case {
        const char* table;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"VornWebViewControllerLocalizable", {"Safari", "Chrome"}},
        {"PictureViewerLocalizable",
         {"Save", "SaveImage", "Saving", "SaveSucceeded", "SaveFailed", "Reload", "LoadFailed", "Delete",
          "DeletePhoto", "DeleteTitle", "DeleteMessage", "Cancel", "OK", "Counter"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        auto path = kit::Bundle::main().pathForResource(c.table, "json", "strings");
        ASSERT_TRUE(path);
        kit::Value table = kit::json::parse(readBundleFile(*path));
        std::optional<kit::Dictionary> entries = table.dictionary();
        ASSERT_TRUE(entries);
        for (const std::string& key : c.keys) {
            EXPECT_FALSE(entries->get(key).stringValue().empty()) << key;
        }
    }
}

// Reads a little-endian unsigned number of up to four bytes, starting from its highest byte. The
// bytes 2C 01 give 1 first, then 1 * 256 + 44 = 300. The cast to an unsigned byte keeps values
// from 80 upwards from being sign-extended into the upper bits. There is no range check, so the
// caller must know that the bytes exist.
std::uint32_t le(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) {
        v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return v;
}

// Reads the header at fixed offsets, which works only for the plain WAV layout: a 44-byte header
// with the "data" chunk straight after the format, and no other chunk before or behind it.
TEST_F(BundleResourcesTest, MessageSoundIsAShortSoftChime) {
    auto path = kit::Bundle::main().pathForResource("sms-received1", "wav", "sounds");
    ASSERT_TRUE(path);
    std::string wav = readBundleFile(*path);
    // Fatal, because all the header reads below lie within these 44 bytes.
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    // The RIFF length leaves out the first eight bytes, which are the tag and the length field
    // itself.
    EXPECT_EQ(le(wav, 4, 4), wav.size() - 8);
    EXPECT_EQ(le(wav, 20, 2), 1u); // PCM
    EXPECT_EQ(le(wav, 22, 2), 1u); // mono
    // Bits per sample; the sample reader below takes two bytes at a time because of it.
    EXPECT_EQ(le(wav, 34, 2), 16u);
    const std::uint32_t rate = le(wav, 24, 4);
    ASSERT_EQ(wav.substr(36, 4), "data");
    const std::uint32_t bytes = le(wav, 40, 4);
    // The samples must fill the rest of the file exactly. This also keeps every offset of 44 + 2 *
    // i below within the string.
    ASSERT_EQ(bytes, wav.size() - 44);
    const std::size_t samples = bytes / 2;
    // One channel of two-byte samples means bytes / 2 samples; 22050 of them at a rate of 44100
    // would last half a second.
    const double seconds = static_cast<double>(samples) / rate;
    EXPECT_GT(seconds, 0.2);
    EXPECT_LT(seconds, 2.0);

    // The cast brings back the sign: the bytes FF FF read as 65535 and become -1.
    auto sample = [&](std::size_t i) { return static_cast<std::int16_t>(le(wav, 44 + 2 * i, 2)); };
    int peak = 0;
    for (std::size_t i = 0; i < samples; ++i) {
        // Widened to int before abs, because the lowest sample, -32768, has no positive
        // counterpart in 16 bits.
        peak = std::max(peak, std::abs(static_cast<int>(sample(i))));
    }
    // The loudest sample must lie above 3276 and, by the next line, below 29490.
    EXPECT_GT(peak, 32767 / 10);     // audible
    EXPECT_LT(peak, 32767 * 9 / 10); // soft, never clipped
    // Starts and ends at silence, so it does not click.
    EXPECT_LT(std::abs(static_cast<int>(sample(0))), 200);
    EXPECT_LT(std::abs(static_cast<int>(sample(samples - 1))), 200);
}

// Screens write the same picture with or without its scale suffix and extension. Comparing the
// pixels, and not just that both names resolve, shows that one spelling does not lead to a
// different picture.
TEST_F(BundleResourcesTest, SpellingsOfOnePictureFindTheSameFile) {
    const std::pair<const char*, const char*> same[] = {
        {"user_head_defalut@2x.png", "user_head_defalut"},
        {"common_navbar_back_nor@2x", "common_navbar_back_nor"},
        {"jujue_2x_.png", "jujue_2x_"},
        {"bg_syllabus4.jpg", "bg_syllabus4"},
        {"bg_syllabus1", "bg_syllabus1.png"},
        {"adver3_2.png", "adver3_2"},
    };
    for (const auto& [a, b] : same) {
        SCOPED_TRACE(a);
        auto first = kit::Image::named(a), second = kit::Image::named(b);
        ASSERT_TRUE(first);
        ASSERT_TRUE(second);
        EXPECT_EQ(first->pixels(), second->pixels());
        EXPECT_EQ(first->scale(), 2);
    }
    // The JPEG backgrounds carry no transparency; the explicit 3x arrow is the 2x one, finer.
    EXPECT_FALSE(kit::Image::named("bg_syllabus5.jpg")->hasTransparency());
    auto twice = kit::Image::named("check-ping"), thrice = kit::Image::named("check-ping@3x.png");
    ASSERT_TRUE(twice);
    ASSERT_TRUE(thrice);
    EXPECT_EQ(thrice->scale(), 3);
    // Size is in points, so it must not grow with the scale: the 3x picture has one and a half
    // times as many pixels each way and takes the same room on the screen.
    EXPECT_EQ(thrice->size(), twice->size());
}

} // namespace
} // namespace pellak
