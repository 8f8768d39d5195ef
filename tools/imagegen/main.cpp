// imagegen: draws the app bundle's pictures from the picture table, makes the message chime and
// the contact sheets.
//
//   imagegen images <table.tsv> <images folder>   every picture of the table (PNG, or JPEG for .jpg names)
//   imagegen chime <file.wav>                     the short message sound
//   imagegen sheets <table.tsv> <folder>          one contact sheet per kind of picture

#include "Chime.h"
#include "Painter.h"
#include "Sheets.h"
#include "Table.h"
#include "kit/foundation/AddressSanitizer.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace imagegen;

// The list of files the last run wrote, so a renamed or removed row leaves no stale picture.
constexpr const char* listName = ".imagegen-files";

void appendPngBytes(png_structp png, png_bytep bytes, std::size_t length) {
    auto* into = static_cast<kit::Data*>(png_get_io_ptr(png));
    into->insert(into->end(), bytes, bytes + length);
}

void flushPngBytes(png_structp) {}

// Writes the rows; false when libpng gave up. Holds nothing its longjmp would skip destroying.
bool writePngRows(png_structp png, png_infop info, kit::Data* out, const std::uint8_t* samples, int width,
                  int height, int channels) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, out, appendPngBytes, flushPngBytes);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The app decodes its pictures as it launches: rows filtered by None, Sub or Up (libpng picks
    // the best of them for each row) undo at a fraction of Paeth's cost, and the files come out
    // as small.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, samples + static_cast<std::size_t>(y) * rowBytes);
    }
    png_write_end(png, nullptr);
    return true;
}

// PNG bytes of the picture: 8-bit RGB when every pixel is opaque, RGBA otherwise, its premultiplied
// pixels divided back as Cairo's writer does.
kit::Data encodePng(const kit::Image& image) {
    const int width = image.pixelWidth();
    const int height = image.pixelHeight();
    const auto& pixels = image.pixels();
    const bool opaque =
        std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p >> 24 == 0xFF; });
    const int channels = opaque ? 3 : 4;
    std::vector<std::uint8_t> samples;
    samples.reserve(pixels.size() * static_cast<std::size_t>(channels));
    for (std::uint32_t p : pixels) {
        const unsigned a = p >> 24;
        unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (a != 0xFF) {
            const auto divide = [a](unsigned c) {
                return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a);
            };
            r = divide(r);
            g = divide(g);
            b = divide(b);
        }
        samples.insert(samples.end(), {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                       static_cast<std::uint8_t>(b)});
        if (!opaque) {
            samples.push_back(static_cast<std::uint8_t>(a));
        }
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    kit::Data out;
    const bool written = info && writePngRows(png, info, &out, samples.data(), width, height, channels);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return written ? out : kit::Data();
}

// Writes bytes unless the file already holds exactly them (keeps times for unchanged pictures).
void writeIfChanged(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == bytes.size()) {
        std::string old = readFile(path.string());
        if (std::equal(old.begin(), old.end(), bytes.begin(), bytes.end(),
                       [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
            return;
        }
    }
    fs::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    fs::rename(temporary, path);
}

int images(const std::string& tablePath, const fs::path& folder) {
    Table table = parseTable(readFile(tablePath));
    fs::create_directories(folder);
    std::set<std::string> written;
    for (const Row& row : table.rows) {
        FileName file = fileNameFor(row.name);
        const Row& source = table.source(row);
        int frames = source.frames;
        std::vector<std::string> names;
        if (frames > 0) {
            for (int f = 0; f < frames; ++f) {
                names.push_back(file.frameFile(f));
            }
        } else {
            names.push_back(file.file());
        }
        for (std::size_t f = 0; f < names.size(); ++f) {
            if (written.count(names[f])) {
                continue; // an alias of a picture that is already there
            }
            try {
                kit::ImagePtr image = paint(table, row, file.scale, static_cast<int>(f));
                kit::Data bytes = file.extension == ".jpg" ? image->jpegData(0.9) : encodePng(*image);
                if (bytes.empty()) {
                    throw std::runtime_error("the picture could not be encoded");
                }
                writeIfChanged(folder / names[f], bytes);
            } catch (const std::exception& e) {
                throw std::runtime_error(tablePath + ":" + std::to_string(source.line) + ": " + row.name +
                                         ": " + e.what());
            }
            written.insert(names[f]);
        }
    }

    // Remove what an earlier run wrote and this one did not.
    fs::path list = folder / listName;
    std::error_code ec;
    if (fs::exists(list, ec)) {
        std::istringstream previous(readFile(list.string()));
        std::string name;
        while (std::getline(previous, name)) {
            if (!name.empty() && !written.count(name) && name.find('/') == std::string::npos) {
                fs::remove(folder / name, ec);
            }
        }
    }
    std::ofstream out(list, std::ios::trunc);
    for (const auto& name : written) {
        out << name << '\n';
    }
    std::printf("imagegen: %zu names, %zu files in %s\n", table.rows.size(), written.size(), folder.c_str());
    return 0;
}

int chime(const fs::path& path) {
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path());
    }
    writeIfChanged(path, chimeWav());
    return 0;
}

int sheets(const std::string& tablePath, const fs::path& folder) {
    Table table = parseTable(readFile(tablePath));
    for (const auto& path : writeSheets(table, folder)) {
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

} // namespace

#if defined(PELLAK_ASAN)
// The fonts Pango keeps cached are reported as suppressed leaks at exit; the build log does not
// need that list.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "images") {
            return images(args[1], args[2]);
        }
        if (args.size() == 2 && args[0] == "chime") {
            return chime(args[1]);
        }
        if (args.size() == 3 && args[0] == "sheets") {
            return sheets(args[1], args[2]);
        }
    } catch (const TableError& e) {
        std::fprintf(stderr, "%s:%d: %s\n", args[1].c_str(), e.line, e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "imagegen: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: imagegen images <table.tsv> <folder>\n"
                         "       imagegen chime <file.wav>\n"
                         "       imagegen sheets <table.tsv> <folder>\n");
    return 2;
}
