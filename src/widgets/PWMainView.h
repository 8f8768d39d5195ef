#pragma once
// PWMainView: one picture tile of the publishing screens. It either holds a picture just picked,
// which it uploads with a progress pie over it, or shows a picture already on the server. After a
// successful upload it keeps the server's file address, thumbnail address and photo id and tells
// its delegate, which starts the next tile. A failed upload (the transport failed, or the reply's
// "result" is not 1) shows the toast "上传失败" and a failed state; a tap on the tile uploads again.
//
// The picture goes as JPEG at full quality unless that is larger than 512,000 bytes; then a copy
// at a quarter of each side goes at quality 0.75, by the HTTP layer's multipart POST.
//
// PWProgressView: the pie: a translucent dark square with a round window whose dark sector shrinks
// as the upload advances; at completion the square grows away and uncovers the picture.

#include "kit/foundation/Value.h"
#include "kit/graphics/Image.h"
#include "kit/ui/View.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class ImageView;
class TapGestureRecognizer;
} // namespace kit

namespace pellak {

class DownImageView;

class PWProgressView : public kit::View {
public:
    static constexpr double kOpenScale = 2.3;
    static constexpr double kOpenDuration = 0.5;
    static constexpr const char* kScaleKey = "transform.scale";

    PWProgressView();
    explicit PWProgressView(const kit::Rect& frame);
    void didCreate() override;

    // The frame's height is replaced by its width: the pie is always square.
    void setFrame(const kit::Rect& frame) override;
    void layoutSubviews() override;

    float progress() const { return progress_; }
    void setProgress(float progress);
    static float pinnedProgress(float progress);

    // The dark square with its round window, and the disc whose dark part is still to upload.
    std::shared_ptr<kit::View> boxShape;
    std::shared_ptr<kit::View> progressShape;

private:
    float progress_ = 0;
};

class UploadUpdateTableDelegate {
public:
    virtual ~UploadUpdateTableDelegate() = default;
    virtual void uploadUpdateTable() = 0;
};

class PWMainView : public kit::View {
public:
    static constexpr std::size_t kMaxFullQualityBytes = 512000;
    static constexpr double kReducedQuality = 0.75;
    static constexpr long kUploadTag = 4;
    static constexpr const char* kFailedToast = "上传失败";

    explicit PWMainView(const kit::Rect& frame);

    std::weak_ptr<UploadUpdateTableDelegate> del;
    std::shared_ptr<kit::ImageView> imageView;
    kit::ImagePtr image;
    std::shared_ptr<PWProgressView> progressView;
    bool isUploadDo = false;
    bool isUploadDoing = false;
    // The last upload failed; a tap on the tile starts it again.
    bool isUploadFailed = false;
    std::optional<std::string> url;
    std::optional<std::string> minUrl;
    std::optional<std::string> photoId;
    bool errorReloadImage = false;
    std::shared_ptr<DownImageView> downImageView;

    void createImageView();
    void createURLImageView();
    void uploadImage(const std::string& address, const std::string& libUserSchoolId,
                     const std::string& libUserIdNumber);
    // The image drawn to fit, centred, on a transparent canvas of exactly the size; null for none.
    static kit::ImagePtr updateSizeImage(const kit::ImagePtr& image, kit::Size size);

private:
    void succeed(const kit::Value& reply);
    void fail();
    struct LastUpload {
        std::string address, schoolId, userId;
    };
    std::optional<LastUpload> last_;
    std::shared_ptr<kit::TapGestureRecognizer> retryTap_;
};

} // namespace pellak
