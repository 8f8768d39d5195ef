#pragma once
// What the window hands GTK to show: the kept picture's pixels through a surface of their own
// that lives as long as anything GTK draws it into.

typedef struct _cairo_surface cairo_surface_t;

namespace kit::host {

// A surface over the pixels of `canvas` (an image surface) to paint into `target` (the surface
// behind the cairo context GTK gives a drawing area), held by `target`: borrowed, valid until
// `target` goes. GTK records the frame it is given and keeps the recording for as long as it may
// render it again, past later frames at times; cairo protects a recorded surface by copying all
// of it (a screen's worth of fresh memory) the moment that surface is next drawn into, flushed or
// let go while a recording of it lives. A surface that only shares the canvas's pixels is never
// drawn into nor flushed, and one serves every target of the same canvas, so that it goes only
// with the last recording of it rather than with each frame's: the recordings read the pixels the
// canvas holds, which are always those shown or about to be shown. It keeps the canvas's surface,
// and so its pixels, alive. Answers `canvas` itself when no such surface can be made, or when
// `target` already holds one.
cairo_surface_t* shownPicture(cairo_surface_t* canvas, cairo_surface_t* target);

} // namespace kit::host
