// The window of the programs the app's whole process is measured against (bench/anchor): one
// window of the phone's size in pixels (750 x 1334) holding a title and a list of rows of text,
// nothing else. Once GTK has rendered the window's first frame the program prints
//   anchor: first frame drawn
// on the standard output, and it runs until the window is closed or SIGTERM or SIGINT comes.

#pragma once

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace pellak::bench::anchor {

inline gulong afterPaint = 0;

inline void onAfterPaint(GdkFrameClock* clock, gpointer) {
    g_signal_handler_disconnect(clock, afterPaint);
    std::printf("anchor: first frame drawn\n");
    std::fflush(stdout);
}

// The frame clock exists once the window is shown; its first paint draws the whole window.
inline void onMap(GtkWidget* window, gpointer) {
    afterPaint = g_signal_connect(gtk_widget_get_frame_clock(window), "after-paint", G_CALLBACK(onAfterPaint),
                                  nullptr);
}

inline gboolean onSignal(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_CONTINUE;
}

inline gboolean onClose(GtkWindow*, gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return TRUE;
}

// Shows the window with `title` (Pango markup when `titleMarkup`) above `rows`, and runs it.
inline int runListWindow(const char* title, bool titleMarkup, const std::vector<std::string>& rows) {
    if (!gtk_init_check()) {
        std::fprintf(stderr, "anchor: cannot open a display\n");
        return 1;
    }
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    GtkWidget* window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window), "Anchor");
    gtk_window_set_default_size(GTK_WINDOW(window), 750, 1334);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* heading = gtk_label_new(titleMarkup ? nullptr : title);
    if (titleMarkup) {
        gtk_label_set_markup(GTK_LABEL(heading), title);
    }
    gtk_widget_set_margin_top(heading, 24);
    gtk_widget_set_margin_bottom(heading, 24);
    gtk_box_append(GTK_BOX(box), heading);
    GtkWidget* list = gtk_list_box_new();
    for (const std::string& text : rows) {
        GtkWidget* label = gtk_label_new(text.c_str());
        gtk_widget_set_halign(label, GTK_ALIGN_START);
        gtk_widget_set_margin_start(label, 16);
        gtk_widget_set_margin_top(label, 28);
        gtk_widget_set_margin_bottom(label, 28);
        gtk_list_box_append(GTK_LIST_BOX(list), label);
    }
    gtk_box_append(GTK_BOX(box), list);
    gtk_window_set_child(GTK_WINDOW(window), box);

    g_signal_connect(window, "map", G_CALLBACK(onMap), nullptr);
    g_signal_connect(window, "close-request", G_CALLBACK(onClose), loop);
    g_unix_signal_add(SIGTERM, onSignal, loop);
    g_unix_signal_add(SIGINT, onSignal, loop);
    gtk_window_present(GTK_WINDOW(window));
    g_main_loop_run(loop);
    gtk_window_destroy(GTK_WINDOW(window));
    g_main_loop_unref(loop);
    return 0;
}

} // namespace pellak::bench::anchor
