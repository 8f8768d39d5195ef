#pragma once
// Pictures the app publishes go to the cloud upload store; the servers only ever get their
// addresses. A picture is shrunk by kind (head pictures to 200 by 200, post pictures to fit 720 by
// 1280), encoded as JPEG of quality 0.7 and put under a fresh key with the upload token kept in
// user defaults ("QiNiuToken"). When the store refuses the token (401), or no token is kept yet,
// a new one is fetched from the route API server and the picture is put once more, under a key
// the store chooses. Before sign-in (no school or user id kept) the store chooses the key at once.
// Several pictures go one after another.
//
// Each call keeps its own blocks, so uploads running at the same time never hear each other's
// results. Blocks run on the main run loop; nothing is shown.

#include "kit/foundation/Data.h"
#include "kit/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Image;
}

namespace pellak {

struct QiNiuImageVO;

class UploadPhotoService {
public:
    UploadPhotoService() = delete;

    // Picture kinds; other values are uploaded unchanged and without a folder in the key.
    static constexpr int kHeadPicture = 0;
    static constexpr int kPostPicture = 1;
    // The store's answer when the upload cannot start (no token).
    static constexpr long kMissingArgumentStatus = -3;
    // The longest picture key or upload token the app keeps (the address ends up in every place
    // that shows the picture, and the token in the user defaults): a longer answer is no answer a
    // picture store gives, and fails the upload.
    static constexpr std::size_t kMaximumKeptText = 2048;

    using ProgressBlock = std::function<void(const std::string& key, float percent)>;
    using SuccessBlock = std::function<void(const std::string& imageURL, std::int64_t sizes)>;
    using FailureBlock = std::function<void()>;
    using ListProgressBlock = std::function<void(double percent)>;
    using ListSuccessBlock = std::function<void(const std::vector<std::shared_ptr<QiNiuImageVO>>& images)>;
    using TokenBlock = std::function<void(const std::string& token)>;
    // Always receives nothing.
    using TokenFailureBlock = std::function<void(const kit::Value& nothing)>;

    // The JPEG bytes to upload, or nothing without a picture.
    static std::optional<kit::Data> getDealedImageData(const std::shared_ptr<kit::Image>& image, int type);
    // "<school id>/<user id>/" then "head/" or "circle/" by kind, then 32 hex digits unique to
    // this call.
    static std::string getFileNameWithType(int type);
    // Exactly one of success and failure runs, once.
    static void uploadImage(const std::shared_ptr<kit::Image>& image, int type, ProgressBlock progress,
                            SuccessBlock success, FailureBlock failure);
    // In order; progress after each picture, success with every picture's record, or failure
    // once at the first picture that fails (the rest are not sent).
    static void uploadImages(const std::vector<std::shared_ptr<kit::Image>>& images, int type,
                             ListProgressBlock progress, ListSuccessBlock success, FailureBlock failure);
    // Fetches and keeps a new upload token.
    static void getQiniuUploadToken(TokenBlock success, TokenFailureBlock failure);
};

} // namespace pellak
