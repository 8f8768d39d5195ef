#include "kit/graphics/FontPages.h"
#include "kit/graphics/TextMeasurer.h"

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
#include <string>
#include <thread>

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

} // namespace
} // namespace kit
