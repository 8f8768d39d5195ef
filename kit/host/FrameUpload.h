#pragma once
// How the window's frames reach the X server (FrameUpload.cpp).

typedef struct _cairo_surface cairo_surface_t;

namespace kit::host {

// Lends `canvas` (an image surface of four-byte pixels, holding the whole frame) to the frame GTK
// renders next on this thread, whose drawing is `recording` (the recording GTK gave the window to
// draw into, which paints the canvas over the whole frame): the next image surface this thread
// asks Cairo for at the canvas's size in pixels and in a format of four-byte pixels is made over
// the canvas's own pixels (holding the canvas) rather than fresh memory, and painting `recording`
// onto that picture then does nothing, the picture holding what it would paint. GTK's software
// renderer on X11 makes such a picture of the damaged area for every frame it renders, draws the
// frame into it and sends it to the server: the window then holds one picture of the frame rather
// than two. Replaces a loan not yet over; the loan lasts until withdrawn. Where the window is
// not shown through X11, nothing is lent.
void lendToNextFrame(cairo_surface_t* canvas, cairo_surface_t* recording);

// Ends the loan (the frame is out, or never asked for the picture): no later picture is made over
// the canvas, and the recording paints again.
void withdrawFrameLoan();

// How many pictures of frames this process has made over a lent canvas: the loan at work.
unsigned long framesLent();

// The environment variable that turns the loan off: with PELLAK_FRAME_LOAN=0 the window lends its
// canvas to no frame, and GTK makes a picture of its own for each, as it does without this file.
inline constexpr const char* kFrameLoanVariable = "PELLAK_FRAME_LOAN";

} // namespace kit::host
