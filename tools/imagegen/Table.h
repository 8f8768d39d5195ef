#pragma once
// The picture table (resources/images.tsv): one row per picture the app loads by name, with its
// size in points, the kind it is listed under, options and the drawing commands (Painter.h).
//
// Lines, tab-separated; blank lines and lines starting with '#' are comments:
//   %name   colour          a palette colour, written %name in commands
//   @name   commands        a macro, run with "use name args..." ($1..$9 are the arguments)
//   name    WxH  kind  options  commands
// options is "-" or a comma-separated list of caps=half (the stretch caps at half the width and
// height), caps=T/L/B/R (cap insets in points) and frames=N (an animation of N numbered frames).
// A row whose commands are "=other" is another name for the picture of row "other".

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace imagegen {

struct TableError : std::runtime_error {
    TableError(int line, const std::string& message) : std::runtime_error(message), line(line) {}
    int line;
};

struct Caps {
    enum class Mode { none, half, insets };
    Mode mode = Mode::none;
    double top = 0, left = 0, bottom = 0, right = 0;
};

struct Row {
    int line = 0;
    std::string name; // as the app asks for it ("adver1_1.png", "school_>", "check-ping@3x.png")
    double width = 0, height = 0;
    std::string kind;
    Caps caps;
    int frames = 0; // 0: a still picture
    std::string commands;
    std::string alias; // the row this one repeats, or empty
};

// Where a name's picture is stored: the file stem and extension inside the images folder, and
// the scale it is drawn at. "name", "name.png" and "name.jpg" share the stem "name@2x"; a name
// that ends in "@2x" or "@3x" keeps it and draws at that scale.
struct FileName {
    std::string stem;
    std::string extension; // ".png" or ".jpg"
    double scale = 2;

    std::string file() const { return stem + extension; }
    // A numbered animation frame: "loading" frame 3 is "loading3@2x.png".
    std::string frameFile(int frame) const;
};
FileName fileNameFor(const std::string& name);

struct Table {
    std::map<std::string, std::string> palette;
    std::map<std::string, std::string> macros;
    std::vector<Row> rows;

    // The row of that name, or null.
    const Row* find(const std::string& name) const;
    // The row whose drawing a row uses: itself, or the row its alias names.
    const Row& source(const Row& row) const;
};

// Throws TableError for a malformed line, a repeated name, an unknown alias or two rows that
// would write the same file.
Table parseTable(const std::string& text);
std::string readFile(const std::string& path);

} // namespace imagegen
