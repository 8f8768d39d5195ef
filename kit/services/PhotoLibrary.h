#pragma once
// kit::PhotoLibrary: the device's photo albums, as folders under the sandbox's Media/Albums, one
// folder per album, each picture a PNG file named in the order it was saved. Saving a picture
// into an album that does not exist yet makes the album. Album names are folder names: empty
// names, "." and "..", and names holding "/" or NUL are refused.
//
// kit::PhotoPicker: the album picker. Who answers it is installed from outside: the desktop
// host's file chooser, or a test; without one a pick is cancelled on the next run-loop turn.
// Main thread only; completions run on the main run loop's next turn.

#include "kit/foundation/Error.h"
#include "kit/graphics/Image.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class PhotoLibrary {
public:
    // The album every picture saved without an album name goes to.
    static constexpr const char* kSavedPhotosAlbum = "Saved Photos";
    static constexpr const char* kErrorDomain = "PhotoLibraryErrorDomain";
    static constexpr long kErrorBadAlbumName = 1;
    static constexpr long kErrorNoImage = 2;
    static constexpr long kErrorWriteFailed = 3;

    using SaveCompletion = std::function<void(const std::optional<Error>& error)>;

    static std::filesystem::path root();
    // Album names, sorted.
    static std::vector<std::string> albums();
    // The picture files of an album in the order they were saved (empty for an unknown album).
    static std::vector<std::filesystem::path> assets(const std::string& album);
    // A picture file decoded (bounded as every decode is), or null.
    static ImagePtr imageForAsset(const std::filesystem::path& file);

    // Why a file a person picked gave no picture, in the words shown to them.
    static constexpr const char* kNotAPictureMessage = "所选文件不是图片，请选择 PNG 或 JPEG 格式的图片";
    static constexpr const char* kTooLargeFileMessage = "图片过大，请选择 20MB 以内的图片";
    static constexpr const char* kTooManyPixelsMessage = "图片尺寸过大，请选择尺寸较小的图片";
    static constexpr const char* kUnreadableMessage = "图片无法读取，请换一张图片";
    using PicturesRead =
        std::function<void(const std::vector<ImagePtr>& pictures, const std::string& refusal)>;
    // Reads files a person picked, off the main thread: each is checked by its size and its
    // header before it is read (Image::checkFile). done gets, on the main run loop, the pictures
    // in the order given, and why the first file left out gave none (empty when every one did).
    static void readPictures(std::vector<std::filesystem::path> files, PicturesRead done);

    // Writes the picture into the album (made when missing); the completion gets the error.
    static void saveImage(const ImagePtr& image, const std::string& album, SaveCompletion completion);
    static void saveToSavedPhotos(const ImagePtr& image, SaveCompletion completion);
    static bool isValidAlbumName(const std::string& name);
};

// What an album pick asks for.
struct PhotoPickRequest {
    // The most pictures the user may choose (0: no limit).
    int maximumCount = 1;
    // Albums without pictures are not offered.
    bool hidesEmptyAlbums = true;
};

class PhotoPicker {
public:
    // The chosen picture files in the order chosen, or nothing when the user cancelled.
    using Answer = std::function<void(const std::optional<std::vector<std::filesystem::path>>& files)>;
    using Chooser = std::function<void(const PhotoPickRequest& request, Answer answer)>;

    static void setChooser(Chooser chooser);
    static bool hasChooser();
    // Asks the installed chooser; the answer is cut to the request's maximum count and runs on
    // the main run loop's next turn.
    static void pick(const PhotoPickRequest& request, Answer answer);
};

} // namespace kit
