// The two CJK faces the app draws with (the bundled family's regular and bold), opened the ways
// FreeType offers and each given the outlines of the same Chinese characters, one beside the
// other in the same run:
//  - BM_FacesOpened/0: by name, as Cairo opens them; in the app's programs that reaches the
//    kit's FT_New_Face, which reads the files rather than mapping them (kit/graphics/FontPages.cpp);
//  - BM_FacesOpened/1: over FreeType's own mapping of the files (a path in FT_Open_Face), as
//    every program without that FT_New_Face opens them;
//  - BM_FacesOpened/2: over a mapping of the files whose pages are let go after every glyph
//    (what keeps the mapping's resident pages as low as reading does).
// Each iteration opens both faces, loads the glyphs of kCharacters characters in each at 30
// pixels with hinting, as Cairo does for text it draws, and closes them. Counters, read before
// the faces close: heap_mb, the heap the faces hold then (glibc's count of bytes in use, its
// mapped blocks included); file_mb, the font files' pages resident in the process (smaps of
// their mappings). The characters stand for a few screens of text: their outlines lie over the
// files as a screen's do.

#include "bench/Main.h"

#include <benchmark/benchmark.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr int kCharacters = 200;

// The file and face index fontconfig gives for the family at a weight.
struct FaceFile {
    std::string path;
    int index = 0;
};

FaceFile faceFile(int weight) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Noto Sans CJK SC"));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FaceFile file;
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        file.path = reinterpret_cast<const char*>(path);
        FcPatternGetInteger(match, FC_INDEX, 0, &file.index);
    }
    if (match) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The resident bytes of the process's mappings of font files.
long fontFilesResident() {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool font = false;
    long kb = 0;
    while (std::getline(smaps, line)) {
        unsigned long from = 0, to = 0;
        char perms[5] = {};
        char path[4096] = {};
        const int fields =
            std::sscanf(line.c_str(), "%lx-%lx %4s %*s %*s %*s %4095s", &from, &to, perms, path);
        if (fields >= 3) { // a mapping's first line; its figures follow
            const std::string name = fields == 4 ? path : "";
            font = name.ends_with(".ttc") || name.ends_with(".otf") || name.ends_with(".ttf");
            continue;
        }
        if (font && line.rfind("Rss:", 0) == 0) {
            kb += std::atol(line.c_str() + 4);
        }
    }
    return kb * 1024;
}

// A mapping of a font file whose pages are let go after each glyph.
struct Mapped {
    FT_StreamRec stream{};
};

void unmapStream(FT_Stream stream) {
    munmap(stream->base, stream->size);
    delete reinterpret_cast<Mapped*>(stream);
}

FT_Face openMapped(FT_Library library, const FaceFile& file) {
    const int fd = open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return nullptr;
    }
    void* at = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (at == MAP_FAILED) {
        return nullptr;
    }
    auto* mapped = new Mapped;
    mapped->stream.base = static_cast<unsigned char*>(at);
    mapped->stream.size = static_cast<unsigned long>(info.st_size);
    mapped->stream.close = unmapStream;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &mapped->stream;
    FT_Face face = nullptr;
    return FT_Open_Face(library, &args, file.index, &face) == 0 ? face : nullptr;
}

void letGo(FT_Face face) {
    madvise(face->stream->base, face->stream->size, MADV_DONTNEED);
}

void BM_FacesOpened(benchmark::State& state) {
    const int road = static_cast<int>(state.range(0));
    const std::array<FaceFile, 2> files = {faceFile(FC_WEIGHT_REGULAR), faceFile(FC_WEIGHT_BOLD)};
    if (files[0].path.empty() || files[1].path.empty()) {
        state.SkipWithError("the family's faces are not installed");
        return;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        state.SkipWithError("FreeType did not start");
        return;
    }
    double heap = 0, resident = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        std::array<FT_Face, 2> faces{};
        for (std::size_t i = 0; i < faces.size(); ++i) {
            if (road == 0) {
                FT_New_Face(library, files[i].path.c_str(), files[i].index, &faces[i]);
            } else if (road == 1) {
                FT_Open_Args args{};
                args.flags = FT_OPEN_PATHNAME;
                args.pathname = const_cast<char*>(files[i].path.c_str());
                FT_Open_Face(library, &args, files[i].index, &faces[i]);
            } else {
                faces[i] = openMapped(library, files[i]);
                if (faces[i]) {
                    letGo(faces[i]);
                }
            }
            if (!faces[i]) {
                state.SkipWithError("a face did not open");
                break;
            }
            FT_Set_Pixel_Sizes(faces[i], 0, 30);
            // Common characters spread over the block, as a screen's text is.
            for (int c = 0; c < kCharacters; ++c) {
                const FT_ULong character = 0x4E00 + static_cast<FT_ULong>(c) * 7919 % 3000;
                FT_Load_Glyph(faces[i], FT_Get_Char_Index(faces[i], character), FT_LOAD_DEFAULT);
                if (road == 2) {
                    letGo(faces[i]);
                }
            }
        }
        heap = static_cast<double>(heapInUse() - before);
        resident = static_cast<double>(fontFilesResident());
        for (FT_Face face : faces) {
            if (face) {
                FT_Done_Face(face);
            }
        }
    }
    FT_Done_FreeType(library);
    state.counters["heap_mb"] = heap / (1 << 20);
    state.counters["file_mb"] = resident / (1 << 20);
    state.SetLabel(road == 0   ? "read (by name)"
                   : road == 1 ? "FreeType's mapping"
                               : "mapped, let go per glyph");
}
BENCHMARK(BM_FacesOpened)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

PELLAK_BENCHMARK_MAIN();
