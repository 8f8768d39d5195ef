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

#include <cairo.h>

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

// PNG bytes through Cairo's writer: the pixels already have its layout, and it compresses once.
kit::Data encodePng(const kit::Image& image) {
    kit::Data out;
    int stride = image.pixelWidth() * 4;
    if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, image.pixelWidth()) != stride) {
        return image.pngData();
    }
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels().data()));
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        data, CAIRO_FORMAT_ARGB32, image.pixelWidth(), image.pixelHeight(), stride);
    auto append = [](void* closure, const unsigned char* bytes, unsigned int length) {
        auto* into = static_cast<kit::Data*>(closure);
        into->insert(into->end(), bytes, bytes + length);
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_status_t status = cairo_surface_write_to_png_stream(surface, append, &out);
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS ? out : kit::Data();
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
