#include "kit/graphics/FontPages.h"
#include "kit/graphics/TextMeasurer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kit {
namespace {

// Each case runs in a process of its own (started afresh, not forked), so that no thread of an
// earlier case has used fonts in it.
class FontPagesTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The resident kilobytes of the process's mapping that holds `start`, or of all read-only
// private mappings of font files when `start` is null.
long residentKb(const void* start) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool counting = false;
    long total = 0;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0, to = 0;
        char perms[5] = {};
        char path[4096] = {};
        const int fields =
            std::sscanf(line.c_str(), "%lx-%lx %4s %*s %*s %*s %4095s", &from, &to, perms, path);
        if (fields >= 3) { // a mapping's first line; its figures follow
            if (start) {
                // (An anonymous mapping may have merged with its neighbours.)
                const auto at = reinterpret_cast<std::uintptr_t>(start);
                counting = from <= at && at < to;
            } else {
                const std::string name = fields == 4 ? path : "";
                counting = std::string(perms) == "r--p" &&
                           (name.ends_with(".ttf") || name.ends_with(".ttc") || name.ends_with(".otf"));
            }
            continue;
        }
        if (counting && line.rfind("Rss:", 0) == 0) {
            total += std::atol(line.c_str() + 4);
        }
    }
    return total;
}

class TempFile {
public:
    TempFile(const std::string& name, std::size_t bytes, char fill) {
        path_ = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name);
        std::ofstream(path_, std::ios::binary) << std::string(bytes, fill);
    }
    ~TempFile() { std::filesystem::remove(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

constexpr std::size_t kMapped = 256 * 1024;

char* mapFile(const std::filesystem::path& path, int protection) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        return nullptr;
    }
    void* at = ::mmap(nullptr, kMapped, protection, MAP_PRIVATE, fd, 0);
    ::close(fd);
    return at == MAP_FAILED ? nullptr : static_cast<char*>(at);
}

bool allBytesAre(const char* at, std::size_t bytes, char value) {
    for (std::size_t i = 0; i < bytes; ++i) {
        if (at[i] != value) {
            return false;
        }
    }
    return true;
}

int letGoOfFontMappings() {
    TempFile font("face.ttf", kMapped, 'f'), writtenFont("written.TTC", kMapped, 'w'),
        other("notes.txt", kMapped, 'n');
    char* fontPages = mapFile(font.path(), PROT_READ);
    char* written = mapFile(writtenFont.path(), PROT_READ | PROT_WRITE);
    char* otherPages = mapFile(other.path(), PROT_READ);
    void* anonymous = ::mmap(nullptr, kMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (!fontPages || !written || !otherPages || anonymous == MAP_FAILED) {
        return 10;
    }
    std::memset(written, 'x', kMapped);
    std::memset(anonymous, 'a', kMapped);
    if (!allBytesAre(otherPages, kMapped, 'n') || !allBytesAre(fontPages, kMapped, 'f') ||
        residentKb(fontPages) == 0) {
        return 11;
    }
    if (!releaseFontFilePages()) {
        return 12;
    }
    // (What stayed is told by its bytes: the system may let go of a file's unchanged pages at
    // any time, but never of what was written.)
    if (residentKb(fontPages) != 0) {
        return 13;
    }
    if (!allBytesAre(written, kMapped, 'x') || !allBytesAre(static_cast<char*>(anonymous), kMapped, 'a') ||
        !allBytesAre(fontPages, kMapped, 'f') || !allBytesAre(otherPages, kMapped, 'n')) {
        return 14;
    }
    return 0;
}

// Only the pages of read-only font file mappings go; what the process wrote anywhere stays, a
// font file's private copy written to among it, and what was let go reads back from the file.
TEST_F(FontPagesTest, LetsGoOfReadOnlyFontMappingsAlone) {
    EXPECT_EXIT(std::_Exit(letGoOfFontMappings()), ::testing::ExitedWithCode(0), "");
}

int measureAfterLettingGo() {
    PangoTextMeasurer measurer;
    const Font regular = Font::systemFont(14), bold = Font::boldSystemFont(17);
    const double before = measurer.width("校园通知 hello", regular);
    const double boldBefore = measurer.width("我的 12月12日", bold);
    if (!(before > 0 && boldBefore > 0) || residentKb(nullptr) == 0) {
        return 10;
    }
    if (!releaseFontFilePages() || residentKb(nullptr) != 0) {
        return 11;
    }
    // Texts not measured before are shaped afresh from the files.
    PangoTextMeasurer again;
    if (again.width("离英语四级还有372天", regular) <= 0 || residentKb(nullptr) == 0) {
        return 12;
    }
    const Font larger = Font::systemFont(28);
    if (std::abs(again.width("校园通知 hello", larger) - 2 * before) > 0.5) {
        return 13;
    }
    return 0;
}

// The system's fonts as text uses them: their pages go, and text measured afterwards reads them
// back and measures as before.
TEST_F(FontPagesTest, TextMeasuresTheSameAfterItsFontPagesWent) {
    EXPECT_EXIT(std::_Exit(measureAfterLettingGo()), ::testing::ExitedWithCode(0), "");
}

int waitForOtherTextThreads() {
    PangoTextMeasurer measurer;
    measurer.width("主线程", Font::systemFont(14));
    std::thread worker([] { PangoTextMeasurer().width("另一个线程", Font::systemFont(15)); });
    worker.join();
    const long resident = residentKb(nullptr);
    if (resident == 0 || releaseFontFilePages() || residentKb(nullptr) == 0) {
        return 10;
    }
    textThreadEnded();
    bool offMain = true;
    std::thread([&] { offMain = releaseFontFilePages(); }).join();
    if (offMain || !releaseFontFilePages() || residentKb(nullptr) != 0) {
        return 11;
    }
    return 0;
}

// A thread other than the main one that uses fonts could be replacing a mapping the main thread
// names: nothing is let go until it is reported ended.
TEST_F(FontPagesTest, WaitsForOtherTextThreadsToEnd) {
    EXPECT_EXIT(std::_Exit(waitForOtherTextThreads()), ::testing::ExitedWithCode(0), "");
}

int takeOverPreparedFonts() {
    const Font font = Font::systemFont(15);
    const std::string text = "校园通知 12:30";
    // Nothing prepared: nothing taken over.
    bool idle = true;
    std::thread([&] { idle = FontHandOff().takeOverHere(); }).join();
    if (idle) {
        return 10;
    }
    FontHandOff handOff;
    PangoFontMap* prepared = nullptr;
    double preparedWidth = 0;
    std::thread([&] {
        handOff.prepareHere();
        prepared = pango_cairo_font_map_get_default();
        preparedWidth = PangoTextMeasurer().width(text, font);
    }).join();
    textThreadEnded();
    // A thread that already measured keeps its own fonts.
    bool late = true;
    PangoFontMap* lateMap = nullptr;
    std::thread([&] {
        PangoTextMeasurer().width("先量", font);
        late = handOff.takeOverHere();
        lateMap = pango_cairo_font_map_get_default();
    }).join();
    if (late || lateMap == prepared) {
        return 11;
    }
    // The joining thread measures with the fonts the other loaded, to the same figures.
    if (!handOff.takeOverHere() || pango_cairo_font_map_get_default() != prepared) {
        return 12;
    }
    if (!(preparedWidth > 0) || PangoTextMeasurer().width(text, font) != preparedWidth) {
        return 13;
    }
    return 0;
}

// Fonts prepared on one thread are taken over by the thread that joins it, before its own first
// text; a thread that already has text contexts keeps its fonts.
TEST_F(FontPagesTest, AJoiningThreadTakesOverPreparedFonts) {
    EXPECT_EXIT(std::_Exit(takeOverPreparedFonts()), ::testing::ExitedWithCode(0), "");
}

// How the thread that waits for the preparing one meets its fonts.
enum class FirstUse { Text, TakeOverNow, HandOffGone };

int takeOverLater(FirstUse use) {
    const Font font = Font::systemFont(15);
    const std::string text = "校园通知 12:30";
    PangoFontMap* prepared = nullptr;
    double preparedWidth = 0;
    int joins = 0;
    auto handOff = std::make_unique<FontHandOff>();
    std::thread preparing([&] {
        handOff->prepareHere();
        prepared = pango_cairo_font_map_get_default();
        preparedWidth = PangoTextMeasurer().width(text, font);
    });
    handOff->takeOverAtFirstText([&] {
        preparing.join();
        textThreadEnded();
        ++joins;
    });
    // Work without text does not wait for the other thread.
    if (joins != 0) {
        return 10;
    }
    switch (use) {
    case FirstUse::Text:
        break;
    case FirstUse::TakeOverNow:
        if (!handOff->takeOverNow() || joins != 1) {
            return 11;
        }
        break;
    case FirstUse::HandOffGone:
        // Given up before any text: nothing is taken over, and the first text does not reach
        // for the hand-off that is gone.
        preparing.join();
        textThreadEnded();
        handOff.reset();
        if (!(PangoTextMeasurer().width(text, font) > 0) || joins != 0) {
            return 12;
        }
        return 0;
    }
    // The first text joined the other thread once, and measures with what it prepared.
    if (PangoTextMeasurer().width(text, font) != preparedWidth || joins != 1 ||
        pango_cairo_font_map_get_default() != prepared) {
        return 13;
    }
    if (handOff->takeOverNow() || joins != 1) {
        return 14;
    }
    return 0;
}

// The thread that waits for the preparing one can go on until it needs text: the other thread
// is joined and its fonts taken over right before the first text, or when asked, once.
TEST_F(FontPagesTest, ATakeOverWaitsForTheFirstText) {
    for (FirstUse use : {FirstUse::Text, FirstUse::TakeOverNow, FirstUse::HandOffGone}) {
        SCOPED_TRACE(static_cast<int>(use));
        EXPECT_EXIT(std::_Exit(takeOverLater(use)), ::testing::ExitedWithCode(0), "");
    }
}

// The file fontconfig gives for the family the app draws with (the system's sans-serif where it
// is not installed).
std::string systemFontFile() {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(Font::bundledFamily));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char*>(path);
    }
    if (match) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

// How many times the file is mapped into the process (text shaped earlier maps it for HarfBuzz).
int mappingsOf(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int count = 0;
    while (std::getline(maps, line)) {
        count += line.ends_with(" " + path) ? 1 : 0;
    }
    return count;
}

std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// What FreeType reads of a glyph: its outline and advance, unhinted at 16 pixels.
std::vector<long> glyphFigures(FT_Face face, unsigned long character) {
    std::vector<long> figures;
    if (FT_Set_Pixel_Sizes(face, 0, 16) != 0 ||
        FT_Load_Char(face, character, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        return figures;
    }
    const FT_Outline& outline = face->glyph->outline;
    figures.push_back(face->glyph->advance.x);
    figures.push_back(outline.n_contours);
    for (int i = 0; i < outline.n_points; ++i) {
        figures.push_back(outline.points[i].x);
        figures.push_back(outline.points[i].y);
    }
    return figures;
}

class FontFileReadingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&library_), 0); }
    void TearDown() override { FT_Done_FreeType(library_); }
    FT_Library library_ = nullptr;
};

// A face opened by name (as Cairo opens the faces it draws with) is read from its file, not
// mapped, and reads the same as FreeType's own mapping of it: the faces of the collection, their
// glyphs' outlines and advances, for the texts the screens show.
TEST_F(FontFileReadingTest, ReadsTheSameFacesAsMappingTheFile) {
    const std::string file = systemFontFile();
    ASSERT_FALSE(file.empty());
    const std::u32string characters = U"校园通知我的首页离英语四级还有天12:30 hello…￥";
    FT_Face read = nullptr;
    const int mappedBefore = mappingsOf(file);
    ASSERT_EQ(FT_New_Face(library_, file.c_str(), 0, &read), 0);
    EXPECT_EQ(mappingsOf(file), mappedBefore);
    for (FT_Long index = 0; index < std::min<FT_Long>(read->num_faces, 3); ++index) {
        SCOPED_TRACE(index);
        FT_Face byName = nullptr;
        FT_Face mapped = nullptr;
        ASSERT_EQ(FT_New_Face(library_, file.c_str(), index, &byName), 0);
        FT_Open_Args args{};
        args.flags = FT_OPEN_PATHNAME;
        args.pathname = const_cast<char*>(file.c_str());
        ASSERT_EQ(FT_Open_Face(library_, &args, index, &mapped), 0);
        EXPECT_EQ(byName->num_glyphs, mapped->num_glyphs);
        EXPECT_STREQ(byName->family_name, mapped->family_name);
        EXPECT_STREQ(byName->style_name, mapped->style_name);
        for (const char32_t c : characters) {
            const auto figures = glyphFigures(byName, c);
            EXPECT_FALSE(figures.empty()) << static_cast<unsigned long>(c);
            EXPECT_EQ(figures, glyphFigures(mapped, c)) << static_cast<unsigned long>(c);
        }
        FT_Done_Face(mapped);
        FT_Done_Face(byName);
    }
    FT_Done_Face(read);
}

// Files that are no font, or only part of one, are refused or read as far as they go: no crash,
// no descriptor left open.
TEST_F(FontFileReadingTest, RefusesWhatIsNoFontAndKeepsNoDescriptor) {
    const std::string file = systemFontFile();
    ASSERT_FALSE(file.empty());
    std::ifstream font(file, std::ios::binary);
    std::string head(256 * 1024, '\0');
    font.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(font.gcount()));
    const auto folder = std::filesystem::temp_directory_path() / ("font-files-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.ttf", ""},
        {"nul.ttf", std::string(4096, '\0')},
        {"text.ttc", "not a font at all\n"},
        {"header.ttc", head.substr(0, 12)},
        {"tables.ttc", head.substr(0, 4096)},
        {"cut.ttc", head},
    };
    const std::size_t before = openDescriptors();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder / c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        FT_Face face = nullptr;
        if (FT_New_Face(library_, path.c_str(), 0, &face) == 0) {
            // What opens from a cut-off file fails where the file ends, as a mapped one does.
            glyphFigures(face, U'校');
            FT_Done_Face(face);
        }
    }
    FT_Face face = nullptr;
    EXPECT_NE(FT_New_Face(library_, (folder / "missing.ttf").c_str(), 0, &face), 0);
    EXPECT_NE(FT_New_Face(library_, folder.c_str(), 0, &face), 0);
    EXPECT_NE(FT_New_Face(library_, nullptr, 0, &face), 0);
    EXPECT_EQ(openDescriptors(), before);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace kit
