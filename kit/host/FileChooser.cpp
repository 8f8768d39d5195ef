#include "kit/host/FileChooser.h"

#include "kit/services/PhotoLibrary.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <system_error>

namespace kit::host {

namespace {

constexpr const char* kSuffixes[] = {"png", "jpg", "jpeg"};

bool hasPictureSuffix(const std::filesystem::path& file) {
    std::string suffix = file.extension().string();
    if (suffix.size() < 2) {
        return false;
    }
    suffix.erase(0, 1);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(std::begin(kSuffixes), std::end(kSuffixes),
                       [&](const char* known) { return suffix == known; });
}

// One open dialog: the answer it owes and the dialog itself, freed when it has answered.
struct PendingPick {
    PhotoPicker::Answer answer;
    GtkNativeDialog* dialog = nullptr;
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

void onResponse(GtkNativeDialog* dialog, int response, gpointer data) {
    auto* pending = static_cast<PendingPick*>(data);
    std::optional<std::vector<std::filesystem::path>> files;
    if (response == GTK_RESPONSE_ACCEPT) {
        files = pictureFiles(chosenFiles(GTK_FILE_CHOOSER(dialog)));
    }
    auto answer = std::move(pending->answer);
    g_object_unref(pending->dialog);
    delete pending;
    if (answer) {
        answer(files);
    }
}

// The file chooser is what a GTK 4.8 desktop offers; newer ones keep it working.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void openDialog(GtkWidget* window, const PhotoPickRequest& request, PhotoPicker::Answer answer) {
    GtkFileChooserNative* native = gtk_file_chooser_native_new(
        "选择照片", window ? GTK_WINDOW(window) : nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "打开", "取消");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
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
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);

    auto* pending = new PendingPick{std::move(answer), GTK_NATIVE_DIALOG(native)};
    g_signal_connect(native, "response", G_CALLBACK(onResponse), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}
G_GNUC_END_IGNORE_DEPRECATIONS

} // namespace

std::vector<std::filesystem::path> pictureFiles(const std::vector<std::filesystem::path>& chosen) {
    std::vector<std::filesystem::path> pictures;
    for (const auto& file : chosen) {
        std::error_code error;
        if (hasPictureSuffix(file) && std::filesystem::is_regular_file(file, error)) {
            pictures.push_back(file);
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
