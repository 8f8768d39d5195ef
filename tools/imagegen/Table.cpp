/*
 * Turns the text of the picture table into a Table and works out which files a picture name stands
 * for. parseTable reads line by line into the palette, the macros and the rows, using the small
 * text helpers and parseOptions; a second pass over the finished rows then fills in aliases and
 * looks for file clashes through fileNameFor. The first error ends the parse with a TableError
 * carrying its line number, so callers get a complete table or none. After that, find and source
 * look rows up for the code that paints.
 */
#include "Table.h"

#include <fstream>
#include <sstream>

namespace imagegen {

namespace {

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Keeps empty fields, which the column count relies on. getline alone drops an empty last field,
// so "a," would give one part; the check after the loop adds the second. An empty string gives no
// parts at all.
std::vector<std::string> split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, separator)) {
        parts.push_back(part);
    }
    if (!s.empty() && s.back() == separator) {
        parts.emplace_back();
    }
    return parts;
}

std::string trim(const std::string& s) {
    auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Accepts only text that is a number from start to end and above zero: "12px" stops at 2
// characters used and fails. What stod throws for empty or huge text is swallowed, so every
// failure leaves through the one TableError below.
double number(const std::string& text, int line, const std::string& what) {
    try {
        std::size_t used = 0;
        double value = std::stod(text, &used);
        if (used == text.size() && value > 0) {
            return value;
        }
    } catch (const std::exception&) {
    }
    throw TableError(line, "bad " + what + " \"" + text + "\"");
}

// Options are applied from left to right, so a repeated one replaces the earlier value.
void parseOptions(const std::string& text, Row& row) {
    if (text == "-" || text.empty()) {
        return;
    }
    for (const std::string& option : split(text, ',')) {
        auto eq = option.find('=');
        std::string key = option.substr(0, eq);
        // An option without "=" gets an empty value, which both the caps and the frames branch
        // then refuse.
        std::string value = eq == std::string::npos ? std::string() : option.substr(eq + 1);
        if (key == "caps" && value == "half") {
            row.caps.mode = Caps::Mode::half;
        } else if (key == "caps") {
            auto parts = split(value, '/');
            if (parts.size() != 4) {
                throw TableError(row.line, "caps needs top/left/bottom/right: \"" + value + "\"");
            }
            double v[4];
            for (int i = 0; i < 4; ++i) {
                // Zero is a valid inset but number refuses it, so the exact text "0" is handled
                // here.
                v[i] = parts[static_cast<std::size_t>(i)] == "0"
                           ? 0
                           : number(parts[static_cast<std::size_t>(i)], row.line, "cap");
            }
            row.caps = {Caps::Mode::insets, v[0], v[1], v[2], v[3]};
        } else if (key == "frames") {
            row.frames = static_cast<int>(number(value, row.line, "frame count"));
        } else {
            throw TableError(row.line, "unknown option \"" + option + "\"");
        }
    }
}

} // namespace

std::string FileName::frameFile(int frame) const {
    // The frame number goes before the scale: "loading3@2x.png".
    std::string base = stem;
    std::string suffix;
    // Stems from fileNameFor end in one of these. Both are three characters long, which is what
    // gets cut off and put back after the number.
    if (endsWith(base, "@2x") || endsWith(base, "@3x")) {
        suffix = base.substr(base.size() - 3);
        base.resize(base.size() - 3);
    }
    return base + std::to_string(frame) + suffix + extension;
}

FileName fileNameFor(const std::string& name) {
    FileName f;
    std::string base = name;
    f.extension = ".png";
    if (endsWith(base, ".png")) {
        base.resize(base.size() - 4);
    } else if (endsWith(base, ".jpg")) {
        base.resize(base.size() - 4);
        f.extension = ".jpg";
    }
    if (endsWith(base, "@2x") || endsWith(base, "@3x")) {
        f.scale = base[base.size() - 2] - '0';
        f.stem = base;
    } else {
        f.stem = base + "@2x";
    }
    return f;
}

// Searches from the front. The pointer goes into rows and is no longer valid once a row is added.
const Row* Table::find(const std::string& name) const {
    for (const Row& row : rows) {
        if (row.name == name) {
            return &row;
        }
    }
    return nullptr;
}

// One step is enough, because parseTable refuses an alias that names another alias. An alias that
// is not found gives back the row itself.
const Row& Table::source(const Row& row) const {
    if (row.alias.empty()) {
        return row;
    }
    const Row* target = find(row.alias);
    return target ? *target : row;
}

Table parseTable(const std::string& text) {
    Table table;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        if (!raw.empty() && raw.back() == '\r') {
            raw.pop_back();
        }
        // The marks '#', '%' and '@' count only as the very first character of the line, so no
        // picture name can start with one of them.
        if (trim(raw).empty() || raw[0] == '#') {
            continue;
        }
        auto columns = split(raw, '\t');
        for (auto& c : columns) {
            c = trim(c);
        }
        if (raw[0] == '%' || raw[0] == '@') {
            // The length test refuses a lone mark with no name after it.
            if (columns.size() != 2 || columns[0].size() < 2) {
                throw TableError(line, "a palette or macro line is: name<TAB>value");
            }
            auto& into = raw[0] == '%' ? table.palette : table.macros;
            // emplace leaves an existing entry alone and reports false, which is how a second
            // definition shows.
            if (!into.emplace(columns[0].substr(1), columns[1]).second) {
                throw TableError(line, "\"" + columns[0] + "\" is defined twice");
            }
            continue;
        }
        if (columns.size() != 5) {
            throw TableError(line, "a picture row has 5 columns: name, size, kind, options, commands");
        }
        Row row;
        row.line = line;
        row.name = columns[0];
        row.kind = columns[2];
        // Trimming lets "= other" work as well as "=other". A single "=" is kept as commands.
        if (columns[4].size() > 1 && columns[4][0] == '=') {
            row.alias = trim(columns[4].substr(1));
        } else {
            row.commands = columns[4];
        }
        // Only an alias may give "-" as its size; its width then stays 0, which tells the second
        // pass to copy the size. A drawn row with "-" fails below for lack of an "x".
        if (columns[1] != "-" || row.alias.empty()) {
            auto x = columns[1].find('x');
            if (x == std::string::npos) {
                throw TableError(line, "size is WxH in points: \"" + columns[1] + "\"");
            }
            row.width = number(columns[1].substr(0, x), line, "width");
            row.height = number(columns[1].substr(x + 1), line, "height");
        }
        parseOptions(columns[3], row);
        // Checked before the row is added, or it would find itself.
        if (table.find(row.name)) {
            throw TableError(line, "\"" + row.name + "\" is listed twice");
        }
        table.rows.push_back(std::move(row));
    }

    // Aliases take their size and options from the row they repeat; no two drawings may share a
    // file.
    std::map<std::string, std::string> files;
    // Runs after all rows are read, so an alias may name a row further down. No row is added here,
    // so pointers from find stay valid.
    for (Row& row : table.rows) {
        if (!row.alias.empty()) {
            const Row* target = table.find(row.alias);
            // Refusing chains also means the target's size and caps are already final, whichever
            // row comes first.
            if (!target || !target->alias.empty()) {
                throw TableError(row.line, "\"" + row.alias + "\" is not a drawn picture");
            }
            if (row.width == 0) {
                row.width = target->width;
                row.height = target->height;
            }
            // An alias with caps of its own keeps them.
            if (row.caps.mode == Caps::Mode::none) {
                row.caps = target->caps;
            }
        }
        FileName f = fileNameFor(row.name);
        std::vector<std::string> written;
        if (row.frames > 0) {
            for (int i = 0; i < row.frames; ++i) {
                written.push_back(f.frameFile(i));
            }
        } else {
            written.push_back(f.file());
        }
        for (const auto& file : written) {
            // files maps each file to the first row that claimed it; a later claim leaves that
            // entry as it is and gets it back for comparison.
            auto [it, added] = files.emplace(file, row.name);
            const std::string& other = it->second;
            bool sameDrawing = !added && (table.find(other)->alias == row.name || row.alias == other);
            if (!added && !sameDrawing) {
                throw TableError(row.line, "\"" + row.name + "\" and \"" + other + "\" both write " + file);
            }
        }
    }
    return table;
}

// Binary mode hands the bytes over unchanged, so this also serves for files that are not text. An
// empty file gives an empty string; only a failed open throws.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace imagegen
