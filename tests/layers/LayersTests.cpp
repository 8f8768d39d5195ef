// The folders' layering (docs/layers.txt) checked against every #include of kit/ and src/: a file
// includes its own folder and the folders below it, never a sibling or one above; kit/ never
// includes src/; a folder's internal/ headers stay its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// PELLAK_SOURCE_DIR has to be defined for this file to compile; the table path and the tree names
// are appended to it, so it must be the folder that holds docs/ and the trees.
const fs::path kSourceDir = PELLAK_SOURCE_DIR;
constexpr const char* kTableFile = "docs/layers.txt";

// A file that cannot be opened gives an empty string, not an error. For the table that ends in
// parse's "no trees"; for a source file it looks like a file without includes.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Splits on any run of whitespace, so a blank line gives no words and the carriage return of a
// CRLF line, kept by the binary read, is dropped.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string word; in >> word;) {
        out.push_back(word);
    }
    return out;
}

// ---- The table ----------------------------------------------------------------------------------

class LayerTable {
public:
    // The table, or nothing with the reason in error.
    static std::optional<LayerTable> parse(std::string_view text, std::string& error) {
        // Each line of folders is one level, counted from 0 at the bottom of its tree, and the
        // folders on one line are siblings. "tree kit", "foundation", "store net" puts foundation
        // at 0 and both store and net at 1.
        LayerTable table;
        std::string tree;
        int level = 0, lineNumber = 0;
        std::istringstream in{std::string(text)};
        for (std::string line; std::getline(in, line);) {
            ++lineNumber;
            // Without a '#', find gives npos and substr keeps the whole line.
            auto w = words(line.substr(0, line.find('#')));
            // Captures by reference, so the message has the number of the line being read.
            // Returning nullopt lets a caller both set the error and leave parse in one statement.
            auto fail = [&](const std::string& why) {
                error = "line " + std::to_string(lineNumber) + ": " + why;
                return std::nullopt;
            };
            if (w.empty()) {
                continue;
            }
            if (w[0] == "tree") {
                if (w.size() != 2 && !(w.size() == 4 && w[2] == "above")) {
                    return fail("expected \"tree NAME\" or \"tree NAME above OTHER\"");
                }
                tree = w[1];
                // Tested before the name is added to trees_, so a repeated tree is caught here and
                // a tree named above itself fails the next check.
                if (table.isTree(tree)) {
                    return fail("tree " + tree + " given twice");
                }
                if (w.size() == 4) {
                    // Only a tree already listed can be below another. This keeps the below_ links
                    // free of cycles, and the loop in stands() relies on that to end.
                    if (!table.isTree(w[3])) {
                        return fail("tree " + w[3] + " must come before the trees above it");
                    }
                    table.below_[tree] = w[3];
                }
                table.trees_.push_back(tree);
                // Levels restart in each tree, so numbers from different trees must not be
                // compared.
                level = 0;
                continue;
            }
            if (tree.empty()) {
                return fail("a level before the first tree");
            }
            for (const auto& folder : w) {
                // The key is tree and folder together: the same folder name may appear in two
                // trees, but twice in one tree is refused, whether on one line or on two.
                if (!table.levels_.emplace(std::make_pair(tree, folder), level).second) {
                    return fail(tree + "/" + folder + " given twice");
                }
            }
            // Reached only by a line of folders; blank lines, comment lines and tree lines do not
            // use up a level.
            ++level;
        }
        if (table.trees_.empty()) {
            error = "no trees";
            return std::nullopt;
        }
        return table;
    }

    bool isTree(const std::string& tree) const {
        return std::find(trees_.begin(), trees_.end(), tree) != trees_.end();
    }
    const std::vector<std::string>& trees() const { return trees_; }

    // Nothing means the folder is not in the table, which differs from level 0. Callers test
    // whether a value is there, so a folder at level 0 still counts as known.
    std::optional<int> level(const std::string& tree, const std::string& folder) const {
        auto it = levels_.find({tree, folder});
        return it == levels_.end() ? std::nullopt : std::optional<int>(it->second);
    }

    // Whether tree from stands on the whole of tree to (directly or through another tree).
    bool stands(const std::string& from, const std::string& to) const {
        // Each tree has at most one tree directly below it, so this follows a single chain
        // downwards. A tree does not stand on itself; verdict() handles two places in one tree by
        // their levels.
        for (auto it = below_.find(from); it != below_.end(); it = below_.find(it->second)) {
            if (it->second == to) {
                return true;
            }
        }
        return false;
    }

private:
    std::vector<std::string> trees_;
    std::map<std::pair<std::string, std::string>, int> levels_;
    std::map<std::string, std::string> below_;
};

// ---- Where a file is ----------------------------------------------------------------------------

struct Place {
    std::string tree;
    std::string folder; // empty for a file directly in the tree
    bool internal = false;
    // With an empty folder this gives "kit/", the form seen in findings for a file directly in a
    // tree.
    std::string path() const { return tree + "/" + folder; }
};

// The place of a path relative to the root; nothing outside the layered trees.
std::optional<Place> placeOf(const fs::path& relative, const LayerTable& table) {
    // The last part is the file name, so the count tells how deep the file is: "kit/A.cpp" has 2
    // parts and no folder, "kit/ui/A.cpp" has 3 and folder ui, "kit/ui/internal/B.h" has 4 and is
    // internal.
    std::vector<std::string> parts;
    for (const auto& part : relative.lexically_normal()) {
        parts.push_back(part.string());
    }
    // Only the first part is compared, so "tests/kit/A.cpp" is outside the trees although it
    // contains "kit". A path that begins with ".." is outside too.
    if (parts.empty() || !table.isTree(parts[0])) {
        return std::nullopt;
    }
    Place place{parts[0], parts.size() > 2 ? parts[1] : "", false};
    // Only an internal/ directly below the folder counts; one nested deeper is treated as an
    // ordinary subfolder.
    place.internal = parts.size() > 3 && parts[2] == "internal";
    return place;
}

bool isSource(const fs::path& path) {
    static const std::set<std::string> kExtensions{".h", ".hpp", ".cpp", ".cc", ".inc"};
    return kExtensions.count(path.extension().string()) > 0;
}

// Narrower than isSource: an .inc file is scanned for includes but is not held to the rule for
// public headers.
bool isHeader(const fs::path& path) {
    return path.extension() == ".h" || path.extension() == ".hpp";
}

// The text between the quotes or angle brackets of an #include line, or nothing.
std::optional<std::string> includedName(std::string_view line) {
    // Never moves past the end of the line. Since substr throws for a start beyond the end, the
    // calls below depend on this.
    auto skipBlanks = [&](std::size_t i) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        return i;
    };
    // The first character after the blanks must be '#', so an include behind "//" is not read.
    std::size_t i = skipBlanks(0);
    if (i >= line.size() || line[i] != '#') {
        return std::nullopt;
    }
    i = skipBlanks(i + 1);
    if (line.substr(i, 7) != "include") {
        return std::nullopt;
    }
    i = skipBlanks(i + 7);
    // Rejects an include whose name is a macro, and also "#include_next", which passes the
    // seven-letter comparison above but has '_' next.
    if (i >= line.size() || (line[i] != '"' && line[i] != '<')) {
        return std::nullopt;
    }
    char close = line[i] == '"' ? '"' : '>';
    std::size_t end = line.find(close, i + 1);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    // For #include "B.h" the quotes are at 9 and 13, so this takes 13 - 9 - 1 = 3 characters from
    // 10.
    return std::string(line.substr(i + 1, end - i - 1));
}

// The include paths the build gives: the repository root ("kit/ui/View.h") and src/
// ("CoreLib/XTSystem.h"), after the including file's own folder.
std::optional<fs::path> resolve(const fs::path& root, const fs::path& fileDir, const std::string& name,
                                const LayerTable& table) {
    // The first base that has the file wins, so a header beside the including file hides one of
    // the same name under the root or src/. Names in angle brackets are searched the same way.
    const std::vector<fs::path> bases{fileDir, root, root / "src"};
    for (const auto& base : bases) {
        // Normalizing removes "..": "../render/B.h" included from kit/ui becomes kit/render/B.h,
        // so a relative path cannot hide the folder it reaches.
        fs::path candidate = (base / name).lexically_normal();
        if (fs::is_regular_file(candidate)) {
            // Relative to the root again, because placeOf expects the tree as the first part.
            return candidate.lexically_relative(root);
        }
    }
    // A header that does not exist (yet) still names its folder: "kit/<folder>/..." any folder,
    // "<folder>/..." a folder of src/ in the table.
    fs::path relative = fs::path(name).lexically_normal();
    // The folder need not be in the table here: "kit/nowhere/B.h" is returned so that verdict()
    // can report the unknown folder.
    if (auto place = placeOf(relative, table); place && !place->folder.empty()) {
        return relative;
    }
    relative = ("src" / relative).lexically_normal();
    // Here the folder must be in the table. Otherwise a library header such as "gtest/gtest.h"
    // would be taken for a folder src/gtest and reported.
    if (auto place = placeOf(relative, table); place && table.level(place->tree, place->folder)) {
        return relative;
    }
    return std::nullopt;
}

// Why an include from one place to another breaks the layers; empty when it does not.
std::string verdict(const Place& from, bool fromPublicHeader, const Place& to, const LayerTable& table) {
    // The order of the checks matters: an unknown target has no level to compare, and the internal
    // rules must come before the early returns for the same folder and for another tree. The
    // caller must make sure that from is in the table.
    if (!table.level(to.tree, to.folder)) {
        return to.path() + " is not in " + kTableFile;
    }
    bool sameFolder = from.tree == to.tree && from.folder == to.folder;
    if (to.internal && !sameFolder) {
        return "another folder's internal header (" + to.path() + "/internal)";
    }
    if (to.internal && fromPublicHeader) {
        return "a public header includes an internal one";
    }
    if (sameFolder) {
        return "";
    }
    if (from.tree != to.tree) {
        // Standing on a tree opens all its folders, whatever their levels; its internal headers
        // were already refused above.
        return table.stands(from.tree, to.tree) ? "" : from.tree + "/ never includes " + to.tree + "/";
    }
    // Both values exist: the target's was checked at the top, and check() skips files whose own
    // folder has no level.
    int mine = *table.level(from.tree, from.folder);
    int theirs = *table.level(to.tree, to.folder);
    if (theirs == mine) {
        return from.path() + " may not include " + to.path() + " (same level)";
    }
    if (theirs > mine) {
        return from.path() + " may not include " + to.path() + " (a higher level)";
    }
    return "";
}

struct Report {
    std::vector<std::string> findings; // "file:line: what"
    std::size_t includes = 0;          // #include lines of the layered folders read
    std::set<std::string> folders;     // the folders whose files were read
};

// Reads every source file of the table's trees under root.
Report check(const fs::path& root, const LayerTable& table) {
    Report report;
    std::vector<fs::path> files;
    for (const auto& tree : table.trees()) {
        // A missing tree is skipped because the directory iterator would throw on it. The scratch
        // trees of the tests usually hold only one of the trees.
        if (!fs::is_directory(root / tree)) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root / tree)) {
            if (entry.is_regular_file() && isSource(entry.path())) {
                files.push_back(entry.path().lexically_relative(root));
            }
        }
    }
    // Directory iteration has no defined order; sorting keeps the findings in the same order on
    // every run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        auto from = placeOf(file, table);
        if (!from) {
            continue;
        }
        if (!table.level(from->tree, from->folder)) {
            report.findings.push_back(file.string() + ":1: " + from->path() + " is not in " + kTableFile);
            continue;
        }
        report.folders.insert(from->path());
        std::istringstream in(readFile(root / file));
        int lineNumber = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNumber;
            auto name = includedName(line);
            if (!name) {
                continue;
            }
            // Counted before the name is resolved, so includes of the standard library are in the
            // total as well.
            ++report.includes;
            auto target = resolve(root, (root / file).parent_path(), *name, table);
            auto to = target ? placeOf(*target, table) : std::nullopt;
            if (!to) {
                continue; // the standard library or another library
            }
            auto why = verdict(*from, isHeader(file) && !from->internal, *to, table);
            if (!why.empty()) {
                report.findings.push_back(file.string() + ":" + std::to_string(lineNumber) + ": includes \"" +
                                          *name + "\": " + why);
            }
        }
    }
    return report;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) {
        out += line + "\n";
    }
    return out;
}

// A table that does not parse is recorded as a failure without stopping, since gtest's fatal
// assertions cannot be used in a function that returns a value. The small fallback table is known
// to parse, so the caller still gets a usable one.
LayerTable projectTable() {
    std::string error;
    auto table = LayerTable::parse(readFile(kSourceDir / kTableFile), error);
    if (!table) {
        ADD_FAILURE() << kTableFile << ": " << error;
        return *LayerTable::parse("tree kit\nfoundation\n", error);
    }
    return *table;
}

// A scratch tree under the temporary folder, removed afterwards.
class ScratchTree {
public:
    ScratchTree() {
        // mkdtemp overwrites the six X's in place, hence the local string with a writable buffer.
        // On failure root_ stays empty, and a test must check for that before writing.
        std::string pattern = (fs::temp_directory_path() / "layersXXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) {
            root_ = made;
        }
    }
    ~ScratchTree() {
        std::error_code ignored;
        // The overload with an error code does not throw for a file that cannot be removed, which
        // matters in a destructor.
        fs::remove_all(root_, ignored);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    ScratchTree(const ScratchTree&) = delete;
    ScratchTree& operator=(const ScratchTree&) = delete;

    const fs::path& root() const { return root_; }
    void write(const fs::path& relative, const std::string& text) const {
        fs::create_directories((root_ / relative).parent_path());
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before check() reads it. An existing file is replaced.
        std::ofstream(root_ / relative) << text;
    }

private:
    fs::path root_;
};

} // namespace

TEST(Layers, EveryIncludeOfKitAndSrcStaysInItsLayer) {
    auto table = projectTable();
    auto report = check(kSourceDir, table);
    EXPECT_TRUE(report.findings.empty()) << joined(report.findings);
    // The walk really read the trees (a scan that finds nothing passes nothing).
    EXPECT_GT(report.includes, 100u);
    for (const auto* folder : {"kit/foundation", "kit/ui", "kit/render", "src/CoreLib", "src/net"}) {
        EXPECT_TRUE(report.folders.count(folder)) << folder;
    }
}

TEST(Layers, EveryExistingFolderIsInTheTable) {
    auto table = projectTable();
    for (const auto& tree : table.trees()) {
        for (const auto& entry : fs::directory_iterator(kSourceDir / tree)) {
            // Looks at the folders themselves, so one without any source file is caught too, which
            // check() would not notice. Files directly in a tree are passed over here.
            if (entry.is_directory()) {
                auto name = entry.path().filename().string();
                EXPECT_TRUE(table.level(tree, name)) << tree << "/" << name << " is not in " << kTableFile;
            }
        }
    }
}

TEST(Layers, TheCheckFindsEveryKindOfBreak) {
    struct Case {
        const char* file;
        const char* include;
        const char* finding; // a part of the finding; empty: allowed
    };
    // These run against the project's own docs/layers.txt, so moving a folder to another level
    // there can change what a case should expect.
    const Case cases[] = {
        {"kit/ui/A.cpp", "#include \"kit/foundation/B.h\"", ""},
        {"kit/ui/A.cpp", "#include \"kit/net/B.h\"", ""},
        {"kit/ui/A.cpp", "#include \"kit/render/B.h\"", "kit/ui may not include kit/render (a higher level)"},
        {"kit/ui/A.cpp", "  #  include   \"kit/render/B.h\"", "(a higher level)"},
        {"kit/ui/A.cpp", "#include \"../render/B.h\"", "(a higher level)"},
        {"kit/net/A.cpp", "#include \"kit/store/B.h\"", "kit/net may not include kit/store (same level)"},
        {"kit/ui/A.cpp", "#include \"CoreLib/B.h\"", "kit/ never includes src/"},
        {"kit/foundation/A.h", "#include <kit/ui/B.h>", "(a higher level)"},
        {"kit/ui/A.cpp", "#include <vector>", ""},
        {"kit/ui/A.cpp", "#include \"B.h\"", ""},
        {"src/net/A.cpp", "#include \"util/B.h\"", ""},
        {"src/util/A.cpp", "#include \"net/B.h\"", "src/util may not include src/net (a higher level)"},
        {"src/web/A.cpp", "#include \"kit/ui/B.h\"", ""},
        {"src/org/A.cpp", "#include \"timetable/B.h\"", "(same level)"},
        {"src/orgadmin/A.cpp", "#include \"timetable/B.h\"", ""},
        {"src/CoreLib/A.cpp", "#include \"Entity/B.h\"", "(a higher level)"},
        {"kit/render/A.cpp", "#include \"kit/graphics/internal/B.h\"", "another folder's internal header"},
        {"src/util/A.cpp", "#include \"kit/ui/internal/B.h\"", "another folder's internal header"},
        {"kit/ui/A.h", "#include \"kit/ui/internal/B.h\"", "a public header includes an internal one"},
        {"kit/ui/A.cpp", "#include \"kit/ui/internal/B.h\"", ""},
        {"kit/ui/internal/A.h", "#include \"kit/ui/internal/B.h\"", ""},
        {"kit/ui/A.cpp", "#include \"kit/nowhere/B.h\"", "kit/nowhere is not in docs/layers.txt"},
        {"kit/nowhere/A.cpp", "#include \"kit/foundation/B.h\"", "kit/nowhere is not in docs/layers.txt"},
        {"kit/A.cpp", "#include \"kit/foundation/B.h\"", "kit/ is not in docs/layers.txt"},
        {"tests/kit/A.cpp", "#include \"kit/render/B.h\"", ""},
        {"kit/ui/A.cpp", "// #include \"kit/render/B.h\"", ""},
    };
    auto table = projectTable();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.include);
        // A new tree for each case, so that no file of an earlier case is scanned again.
        ScratchTree tree;
        ASSERT_FALSE(tree.root().empty());
        tree.write(c.file, std::string("// A file\n\n") + c.include + "\n");
        // The included header exists where the build would find it.
        auto name = includedName(c.include);
        // "nowhere" headers are left out on purpose, to go through the part of resolve() that
        // handles missing files; "vector" must stay unresolved like a real library header.
        if (name && *name != "vector" && name->find("nowhere") == std::string::npos) {
            // Names such as "CoreLib/B.h" are found through src/; the two branches below cover
            // names from the root and names relative to the including file.
            fs::path target = fs::path("src") / *name;
            if (name->rfind("kit/", 0) == 0) {
                target = *name;
            } else if (name->find('/') == std::string::npos || name->rfind("..", 0) == 0) {
                target = (fs::path(c.file).parent_path() / *name).lexically_normal();
            }
            // check() scans this header as well, so it holds no include that could add a finding
            // of its own.
            tree.write(target, "#pragma once\n");
        }
        auto report = check(tree.root(), table);
        if (std::string(c.finding).empty()) {
            EXPECT_TRUE(report.findings.empty()) << joined(report.findings);
            continue;
        }
        // Exactly one finding is required, and the assertion is fatal because the next lines read
        // findings[0].
        ASSERT_EQ(report.findings.size(), 1u) << joined(report.findings);
        EXPECT_NE(report.findings[0].find(c.finding), std::string::npos) << report.findings[0];
        // The finding names the file and the line of the include (the first line for a file
        // outside the table).
        EXPECT_EQ(report.findings[0].rfind(std::string(c.file) + ":", 0), 0u) << report.findings[0];
    }
}

TEST(Layers, AMalformedTableIsRefused) {
    // Each text breaks a different rule, in order: no trees, a level before the first tree, a
    // folder given twice, a tree above one not yet listed, a tree given twice, and a tree line
    // with three words.
    const char* tables[] = {
        "",
        "foundation\n",
        "tree kit\nfoundation\nui foundation\n",
        "tree src above kit\nCoreLib\n",
        "tree kit\nfoundation\ntree kit\nui\n",
        "tree kit above\nfoundation\n",
    };
    for (const char* text : tables) {
        std::string error;
        EXPECT_FALSE(LayerTable::parse(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    std::string error;
    auto table = LayerTable::parse(
        "tree kit # the platform\nfoundation\nstore net\n\ntree src above kit\nCoreLib\n", error);
    ASSERT_TRUE(table) << error;
    // Comparing the optional with a number also fails when the folder is missing. The 1 shows that
    // store and net share a level, and the 0 below that counting restarts after the blank line and
    // the new tree.
    EXPECT_EQ(table->level("kit", "net"), 1);
    EXPECT_EQ(table->level("src", "CoreLib"), 0);
    EXPECT_TRUE(table->stands("src", "kit"));
    EXPECT_FALSE(table->stands("kit", "src"));
}
