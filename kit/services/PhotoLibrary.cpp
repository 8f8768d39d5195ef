/*
 * Keeps picture albums as folders on disk and lets an installed chooser pick picture files.
 * Listing and saving share one root folder and one rule for album names, and saveImage relies on
 * the sorted list from assets to number the next file. Callbacks given to saveImage, readPictures
 * and pick run through dispatch::main. Saving does its file work before it returns and queues only
 * the answer, while readPictures first moves the checks and the decoding to dispatch::global.
 */
#include "kit/services/PhotoLibrary.h"

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/Sandbox.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

namespace kit {

namespace {

Error photoLibraryError(long code, const std::string& text) {
    return Error::withDescription(PhotoLibrary::kErrorDomain, code, text);
}

// The one chooser of the process, shared by setChooser, hasChooser and pick. It is empty until one
// is set, and being a local static it is built on first use.
PhotoPicker::Chooser& installedChooser() {
    static PhotoPicker::Chooser installed;
    return installed;
}

} // namespace

std::filesystem::path PhotoLibrary::root() {
    return Sandbox::home() / "Media" / "Albums";
}

// Keeps root() / name exactly one folder below the root: "." would mean the root itself, ".." its
// parent, and a "/" a deeper or an absolute path.
bool PhotoLibrary::isValidAlbumName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::vector<std::string> PhotoLibrary::albums() {
    std::vector<std::string> names;
    std::error_code error;
    // With an error code given, a missing root yields an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(root(), error)) {
        if (entry.is_directory(error)) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::filesystem::path> PhotoLibrary::assets(const std::string& album) {
    std::vector<std::filesystem::path> files;
    if (!isValidAlbumName(album)) {
        return files;
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root() / album, error)) {
        // The match on the extension is exact, so "a.PNG" is not listed.
        if (entry.is_regular_file(error) && entry.path().extension() == ".png") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

ImagePtr PhotoLibrary::imageForAsset(const std::filesystem::path& file) {
    return Image::fromFile(file);
}

// Pictures and a refusal can come together. A good file, then a text file, then one with too many
// pixels give one picture and kNotAPictureMessage.
void PhotoLibrary::readPictures(std::vector<std::filesystem::path> files, PicturesRead done) {
    dispatch::global([files = std::move(files), done = std::move(done)] {
        std::vector<ImagePtr> pictures;
        std::string refusal;
        for (const auto& file : files) {
            const char* why = nullptr;
            switch (Image::checkFile(file)) {
            case Image::FileCheck::NotAPicture:
                why = kNotAPictureMessage;
                break;
            case Image::FileCheck::TooLargeFile:
                why = kTooLargeFileMessage;
                break;
            case Image::FileCheck::TooManyPixels:
                why = kTooManyPixelsMessage;
                break;
            case Image::FileCheck::Picture:
                // A file can pass the check of size and header and still fail to decode, which is
                // reported with its own message.
                if (auto picture = Image::fromFile(file)) {
                    pictures.push_back(std::move(picture));
                } else {
                    why = kUnreadableMessage;
                }
                break;
            }
            // Only the first reason is kept; later files are still read.
            if (why && refusal.empty()) {
                refusal = why;
            }
        }
        dispatch::main([done, pictures = std::move(pictures), refusal = std::move(refusal)] {
            if (done) {
                done(pictures, refusal);
            }
        });
    });
}

// A missing picture is reported before a bad album name, and neither case touches the disk.
void PhotoLibrary::saveImage(const ImagePtr& image, const std::string& album, SaveCompletion completion) {
    std::optional<Error> failure;
    if (!image) {
        failure = photoLibraryError(kErrorNoImage, "no picture to save");
    } else if (!isValidAlbumName(album)) {
        failure = photoLibraryError(kErrorBadAlbumName, "bad album name");
    } else {
        const auto folder = root() / album;
        std::error_code error;
        if (!FileManager::createDirectory(folder)) {
            // A folder failure does not return here; it is kept and reported with the write
            // failures below.
            error = std::make_error_code(std::errc::not_a_directory);
        }
        // Numbered after the last picture, so the order of saving is the order of the names.
        const auto existing = assets(album);
        // The first picture of an album gets number 1. Gaps are not filled: with 1 and 3 left, the
        // next is 4.
        unsigned long next = 1;
        if (!existing.empty()) {
            next = std::strtoul(existing.back().stem().string().c_str() + 4, nullptr, 10) + 1;
        }
        char name[32];
        // Padding with zeros makes the order of names follow the numbers: IMG_000009 sorts before
        // IMG_000010, while IMG_9 would sort after IMG_10.
        std::snprintf(name, sizeof name, "IMG_%06lu.png", next);
        const auto bytes = image->pngData();
        FileManager::createPrivateFile(folder / name);
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (error || !out || bytes.empty()) {
            failure = photoLibraryError(kErrorWriteFailed, "the picture could not be written");
        }
    }
    if (completion) {
        // Refusals take this road too, so a caller hears of them the same way as of a finished
        // save.
        dispatch::main([completion, failure] { completion(failure); });
    }
}

void PhotoLibrary::saveToSavedPhotos(const ImagePtr& image, SaveCompletion completion) {
    saveImage(image, kSavedPhotosAlbum, std::move(completion));
}

void PhotoPicker::setChooser(Chooser installed) {
    installedChooser() = std::move(installed);
}

bool PhotoPicker::hasChooser() {
    return static_cast<bool>(installedChooser());
}

void PhotoPicker::pick(const PhotoPickRequest& request, Answer answer) {
    // Holds copies of the answer and the request, so a chooser may call it after pick has
    // returned.
    auto deliver = [answer, request](const std::optional<std::vector<std::filesystem::path>>& files) {
        auto chosen = files;
        // Cut here whatever the chooser did: with a maximum of 3, five files become the first
        // three. A maximum of 0 or less cuts nothing, and a cancelled pick stays without a value.
        if (chosen && request.maximumCount > 0 &&
            chosen->size() > static_cast<std::size_t>(request.maximumCount)) {
            chosen->resize(static_cast<std::size_t>(request.maximumCount));
        }
        if (answer) {
            dispatch::main([answer, chosen] { answer(chosen); });
        }
    };
    if (!installedChooser()) {
        deliver(std::nullopt);
        return;
    }
    installedChooser()(request, deliver);
}

} // namespace kit
