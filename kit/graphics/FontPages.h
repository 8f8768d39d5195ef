#pragma once
// The pages of the font files that text was measured and drawn with.
//
// The shaper (HarfBuzz) reads a font's tables straight from the file, mapped into the process:
// every table read brings in the 64 KB around it, and the CJK faces are files of 20 MB, so screen
// after screen of new characters adds to the resident set what the next screen no longer reads
// (shaped lines and rendered glyphs are kept elsewhere). Those pages are the file's own,
// unchanged: letting them go costs nothing but a read from the system's file cache when a glyph is
// needed again. FreeType's faces, opened by name, read their files instead of mapping them
// (FontPages.cpp): their outlines never come to the process's pages.

#include <functional>

namespace kit {

// Lets go of the resident pages of every font file mapped read-only into the process. Call it on
// the main thread where the app has settled. It does nothing (and answers false) while a thread
// other than the main one may be using fonts: the main thread could otherwise name a mapping
// that thread is just replacing. Answers whether it let go.
bool releaseFontFilePages();

// For a thread that measured or drew text: called by whoever joined it, once it has ended (its
// font maps, and the mappings they held, are gone then).
void textThreadEnded();

// The fonts one thread prepares for another. Each thread measures and draws with a font map of
// its own (matched fonts, fontsets, metrics): Pango's maps are not shared between threads that
// use them at once. A thread that only prepares fonts ahead for the thread that joins it (a
// warm-up while the window starts) calls prepareHere() before its first text; once it has ended,
// the joining thread calls takeOverHere() before its own first text, and measures and draws with
// what the other loaded instead of matching and loading the same fonts again.
class FontHandOff {
public:
    FontHandOff() = default;
    ~FontHandOff();
    FontHandOff(const FontHandOff&) = delete;
    FontHandOff& operator=(const FontHandOff&) = delete;

    // On the preparing thread, before it measures or draws text: a new font map becomes its own.
    void prepareHere();
    // On the joining thread, after the preparing one has ended: the prepared map becomes this
    // thread's. Answers false, changing nothing, when nothing was prepared or this thread
    // already measured or drew text (its contexts keep the map they were made with).
    bool takeOverHere();
    // On the joining thread, in place of takeOverHere() while the preparing thread may still be
    // at work: `join` (which waits for that thread to end and reports it ended) runs right before
    // this thread makes its first text context, or at takeOverNow(), whichever comes first, and
    // the prepared map becomes this thread's then. Meanwhile this thread goes on with what needs
    // no text.
    void takeOverAtFirstText(std::function<void()> join);
    // Runs what takeOverAtFirstText() left waiting, if it has not run yet. Call it before anything
    // else on this thread (a toolkit's own widgets) could make a text context of its own. Answers
    // whether the prepared map was taken over now.
    bool takeOverNow();

private:
    void* map_ = nullptr;
    std::function<void()> join_;
};

namespace detail {
// Counted once by each thread other than the main one that makes a text context.
void noteTextThreadStarted();
} // namespace detail

} // namespace kit
