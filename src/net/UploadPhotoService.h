#pragma once
// UploadPhotoService: puts one picture into the cloud object store (the upload host) with the
// stored upload token and answers the picture's address on the image host. A store that refuses
// the token (or no token stored yet) gets one token renewal and one second attempt.
//
// Kinds: 0 a head picture (shrunk to 200 by 200 when wider), 1 a post picture (shrunk to fit 720
// by 1280); both are sent as JPEG of quality 0.7 under "<school>/<user>/head|circle/<md5>".

#include "kit/foundation/Data.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class Image;
}

namespace pellak {

class UploadPhotoService {
public:
    UploadPhotoService() = delete;

    static constexpr const char* kTokenKey = "QiNiuToken";
    static constexpr const char* kUploadServerSetting = "UploadServer";
    static constexpr const char* kImageServerSetting = "ImageServer";

    using Progress = std::function<void(const std::string& key, float fraction)>;
    using Success = std::function<void(const std::string& imageURL, std::int64_t length)>;
    using Failure = std::function<void()>;

    static std::optional<kit::Data> getDealedImageData(const std::shared_ptr<kit::Image>& image, int type);
    static std::string getFileNameWithType(int type);
    static void uploadImage(const std::shared_ptr<kit::Image>& image, int type, Progress progress,
                            Success success, Failure failure);
    // Fetches a new upload token and keeps it under "QiNiuToken".
    static void getQiniuUploadToken(std::function<void(const std::string& token)> success,
                                    std::function<void(const kit::Value&)> failure);
};

} // namespace pellak
