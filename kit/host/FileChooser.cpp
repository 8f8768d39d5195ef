#include "kit/host/FileChooser.h"

#include "kit/foundation/Dispatch.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/ui/ToastCenter.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

#include <optional>
#include <string>
#include <system_error>

namespace kit::host {

namespace {

constexpr const char* kSuffixes[] = {"png", "jpg", "jpeg"};

// One open dialog: the answer it owes and the dialog itself, freed when it has answered.
struct PendingPick {
    PhotoPicker::Answer answer;
    GtkWidget* dialog = nullptr;
};

std::vector<std::filesystem::path> chosenFiles(GtkFileChooser* chooser) {
    std::vector<std::filesystem::path> files;
    GListModel* list = gtk_file_chooser_get_files(chooser);
    if (!list) {
        return files;
    }
    const guint count = g_list_model_get_n_items(list);
    for (guint i = 0; i < count; ++i) {
        auto* file = static_cast<GFile*>(g_list_model_get_item(list, i));
        if (char* path = g_file_get_path(file)) {
            files.emplace_back(path);
            g_free(path);
        }
        g_object_unref(file);
    }
    g_object_unref(list);
    return files;
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void onResponse(GtkDialog* dialog, int response, gpointer data) {
    auto* pending = static_cast<PendingPick*>(data);
    std::optional<std::vector<std::filesystem::path>> files;
    std::string refusal;
    if (response == GTK_RESPONSE_ACCEPT) {
        files = chosenFiles(GTK_FILE_CHOOSER(dialog));
    }
    auto answer = std::move(pending->answer);
    delete pending;
    gtk_window_destroy(GTK_WINDOW(dialog));
    if (!files) {
        if (answer) {
            answer(std::nullopt);
        }
        return;
    }
    // The files are looked at off the main loop: one may lie on a slow disk.
    dispatch::global([chosen = std::move(*files), answer = std::move(answer)] {
        std::string refusal;
        auto taken = pictureFiles(chosen, &refusal);
        dispatch::main([taken = std::move(taken), refusal = std::move(refusal), answer] {
            if (!refusal.empty()) {
                ToastCenter::defaultCenter().addToast(refusal);
            }
            if (answer) {
                answer(taken);
            }
        });
    });
}

// The folder a pick starts in: the person's pictures, else their home.
std::string startFolder() {
    const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    std::error_code error;
    if (pictures && std::filesystem::is_directory(pictures, error)) {
        return pictures;
    }
    return g_get_home_dir();
}

// The file chooser a GTK 4.8 desktop offers; newer ones keep it working.
void openDialog(GtkWidget* window, const PhotoPickRequest& request, PhotoPicker::Answer answer) {
    // The desktop's recently used files are no list to offer: another sandbox's picks are there.
    if (GtkSettings* settings = gtk_settings_get_default()) {
        g_object_set(settings, "gtk-recent-files-enabled", FALSE, nullptr);
    }
    GtkWidget* dialog = gtk_file_chooser_dialog_new("选择照片", window ? GTK_WINDOW(window) : nullptr,
                                                    GTK_FILE_CHOOSER_ACTION_OPEN, "取消", GTK_RESPONSE_CANCEL,
                                                    "打开", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, request.maximumCount != 1);
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, "照片");
    for (const char* suffix : kSuffixes) {
        gtk_file_filter_add_suffix(filter, suffix);
    }
    gtk_file_filter_add_mime_type(filter, "image/png");
    gtk_file_filter_add_mime_type(filter, "image/jpeg");
    gtk_file_chooser_add_filter(chooser, filter);
    g_object_unref(filter);
    GFile* folder = g_file_new_for_path(startFolder().c_str());
    gtk_file_chooser_set_current_folder(chooser, folder, nullptr);
    g_object_unref(folder);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);

    auto* pending = new PendingPick{std::move(answer), dialog};
    g_signal_connect(dialog, "response", G_CALLBACK(onResponse), pending);
    // Raised as the answer to the person's last input (the click that asked for it): a window
    // manager that keeps windows opened without one behind the active window shows it in front.
    guint32 time = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
    if (GdkDisplay* display = gtk_widget_get_display(dialog); display && GDK_IS_X11_DISPLAY(display)) {
        time = gdk_x11_display_get_user_time(display);
    }
#endif
    gtk_window_present_with_time(GTK_WINDOW(dialog), time);
}
G_GNUC_END_IGNORE_DEPRECATIONS

} // namespace

std::vector<std::filesystem::path> pictureFiles(const std::vector<std::filesystem::path>& chosen,
                                                std::string* refusal) {
    std::vector<std::filesystem::path> pictures;
    for (const auto& file : chosen) {
        const char* why = PhotoLibrary::refusalOf(file);
        if (!why) {
            pictures.push_back(file);
        } else if (refusal && refusal->empty()) {
            *refusal = why;
        }
    }
    return pictures;
}

bool installPhotoChooser(GtkWidget* window) {
    if (PhotoPicker::hasChooser()) {
        return false;
    }
    // The dialog's parent; GTK clears it when the window goes, and a later pick opens on its own.
    static GtkWidget* parent = nullptr;
    parent = window;
    if (window) {
        g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&parent));
    }
    PhotoPicker::setChooser([](const PhotoPickRequest& request, PhotoPicker::Answer answer) {
        openDialog(parent, request, std::move(answer));
    });
    return true;
}

} // namespace kit::host
