// How the window's frames reach the X server.
//
// GTK's software renderer draws each frame into a picture of the area it repaints, and Cairo then
// copies that picture to the window. Offered the shared memory extension, Cairo makes a segment of
// the picture's size for every upload, copies the frame into it and has the server read it from
// there: for a frame of the whole window that is 4 MB of fresh memory, page faults included,
// resident in this process beside the frame itself while the server works, and it lay at the
// highest resident set of every walk through the screens. Without the extension the frame is
// written to the server's connection straight from the picture GTK drew: the same pixels arrive,
// no second copy is made, and a walk through the screens took less processor time than through
// the segments. Cairo is the only library in the app's process that asks for the extension (GTK 4
// and the app's own drawing never do; the browser engine runs in a process of its own), and it
// asks through this definition, which the executable exports so that it is found before the X
// extension library's.

#ifdef PELLAK_X11_FRAME_UPLOAD

struct _XDisplay;

extern "C" int XShmQueryExtension(_XDisplay*) {
    return 0;
}

#endif
