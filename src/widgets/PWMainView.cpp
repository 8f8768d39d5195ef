/*
 * Draws upload progress as a dark pie and runs a tile's upload from JPEG encoding to the server's
 * reply. PWProgressView stacks two black shapes under one alpha; setProgress redraws only the
 * sector and, at 1, scales the square. uploadImage remembers its arguments and posts the picture,
 * and its callbacks end in succeed or fail. fail adds a tap that calls uploadImage again, which
 * first takes that tap off. The tile must be owned by a shared pointer, since the callbacks are
 * bound through sharedAs.
 */
#include "widgets/PWMainView.h"

#include "widgets/DownImageView.h"

#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Canvas.h"
#include "kit/graphics/Path.h"
#include "kit/net/RequestSerializer.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ToastCenter.h"
#include "net/Object+HTTP.h"

#include <cmath>
#include <numbers>

namespace pellak {

namespace {

// The dark square with a clear round window of diameter w - 2r (r = 0.2 w).
class PieBoxView : public kit::View {
public:
    using kit::View::View;
    bool drawsContent() const override { return true; }
    void draw(kit::Canvas& canvas) const override {
        const double w = bounds().width();
        const double h = bounds().height();
        const double r = 0.2 * w;
        kit::Path path;
        path.addRect({0, 0, w, h});
        path.addEllipse({r, r, w - 2 * r, h - 2 * r});
        canvas.setFillColor(kit::Color::blackColor());
        // Even-odd leaves the ellipse clear because it lies inside the square and so counts twice.
        // For w = 100, r is 20 and the hole spans 20 to 80.
        canvas.fillPath(path, kit::FillRule::EvenOdd);
    }
};

// The dark sector of the disc from progress to the end, starting at the top, clockwise.
class PieSectorView : public kit::View {
public:
    using kit::View::View;
    float start = 0;
    bool drawsContent() const override { return true; }
    void draw(kit::Canvas& canvas) const override {
        const double w = bounds().width();
        const double h = bounds().height();
        const double g = 0.03 * w;
        // A gap of 0.03 w is left between sector and hole: for w = 100, g is 3 and the radius is
        // (100 - 40 - 6) / 2 = 27, against 30 for the hole.
        const double radius = (w - 0.4 * w - 2 * g) / 2;
        if (start >= 1 || radius <= 0) {
            return;
        }
        const double top = -std::numbers::pi / 2;
        const kit::Point centre{w / 2, h / 2};
        kit::Path path;
        path.moveTo(centre);
        // For start = 0.25 the arc runs from angle 0, at three o'clock, on to 1.5 pi, back at the
        // top: the last three quarters stay dark.
        path.arc(centre, radius, top + 2 * std::numbers::pi * start, top + 2 * std::numbers::pi, true);
        path.close();
        canvas.setFillColor(kit::Color::blackColor());
        canvas.fillPath(path);
    }
};

} // namespace

// ---- PWProgressView ------------------------------------------------------------------------------

PWProgressView::PWProgressView() : PWProgressView(kit::Rect()) {}

PWProgressView::PWProgressView(const kit::Rect& frame) : kit::View(frame) {}

void PWProgressView::didCreate() {
    kit::View::didCreate();
    setAlpha(0.45);
    boxShape = kit::create<PieBoxView>(bounds());
    progressShape = kit::create<PieSectorView>(bounds());
    addSubview(boxShape);
    addSubview(progressShape);
}

void PWProgressView::setFrame(const kit::Rect& frame) {
    kit::View::setFrame({frame.origin, {frame.size.width, frame.size.width}});
}

void PWProgressView::layoutSubviews() {
    kit::View::layoutSubviews();
    if (boxShape) {
        boxShape->setFrame(bounds());
        progressShape->setFrame(bounds());
    }
}

float PWProgressView::pinnedProgress(float progress) {
    // Written as a negation so that NaN, for which the comparison is false, also becomes 0.
    if (!(progress > 0)) {
        return 0;
    }
    return progress > 1 ? 1 : progress;
}

void PWProgressView::setProgress(float progress) {
    const float pinned = pinnedProgress(progress);
    // A repeated value stops here, so a second report of 1 does not start the animation again.
    if (pinned == progress_) {
        return;
    }
    std::static_pointer_cast<PieSectorView>(progressShape)->start = pinned;
    progressShape->setNeedsDisplay();
    // The grow animation stays on the layer after it ends, as removedOnCompletion is false, so a
    // drop back from 1 has to remove it or the square would stay enlarged.
    if (progress_ == 1 && pinned < 1) {
        boxShape->layer.removeAllAnimations();
    }
    progress_ = pinned;
    if (progress_ == 1) {
        kit::Animation grow;
        grow.keyPath = kScaleKey;
        grow.from = 1.0;
        grow.to = kOpenScale;
        grow.duration = kOpenDuration;
        grow.removedOnCompletion = false;
        boxShape->layer.addAnimation(grow, kScaleKey);
    }
}

// ---- PWMainView ----------------------------------------------------------------------------------

PWMainView::PWMainView(const kit::Rect& frame) : kit::View(frame) {}

void PWMainView::createImageView() {
    const double w = bounds().width();
    const double h = bounds().height();
    imageView = kit::create<kit::ImageView>(kit::Rect(0, 0, w, h));
    imageView->setImage(image);
    imageView->layer.cornerRadius = 5;
    imageView->setClipsToBounds(true);
    addSubview(imageView);
    progressView = kit::create<PWProgressView>();
    progressView->layer.cornerRadius = 5;
    progressView->setClipsToBounds(true);
    progressView->setProgress(0.01f);
    progressView->setFrame({0, 0, w, h});
    addSubview(progressView);
}

void PWMainView::createURLImageView() {
    downImageView = kit::create<DownImageView>(kit::Rect(0, 0, bounds().width(), bounds().height()));
    downImageView->userInteractionEnabled = true;
    downImageView->errorReloadImage = errorReloadImage;
    downImageView->url = url;
    downImageView->downImage();
    addSubview(downImageView);
}

kit::ImagePtr PWMainView::updateSizeImage(const kit::ImagePtr& source, kit::Size size) {
    if (!source || size.width < 1 || size.height < 1) {
        return nullptr;
    }
    const auto picture = source->size();
    if (picture.width <= 0 || picture.height <= 0) {
        return nullptr;
    }
    kit::Rect drawn;
    // The ratios decide which side is filled: a 400 x 200 picture in 100 x 100 compares 1 with 2,
    // takes the second branch and is drawn 50 high from y = 25.
    if (size.width / size.height > picture.width / picture.height) {
        const double width = size.height * picture.width / picture.height;
        drawn = {(size.width - width) / 2, 0, width, size.height};
    } else {
        const double height = size.width * picture.height / picture.width;
        drawn = {0, (size.height - height) / 2, size.width, height};
    }
    kit::Canvas canvas(size, 1, false);
    canvas.drawImage(*source, drawn);
    return canvas.makeImage();
}

void PWMainView::uploadImage(const std::string& address, const std::string& libUserSchoolId,
                             const std::string& libUserIdNumber) {
    last_ = LastUpload{address, libUserSchoolId, libUserIdNumber};
    isUploadFailed = false;
    if (retryTap_) {
        removeGestureRecognizer(retryTap_);
        retryTap_.reset();
    }
    // A null picture gives empty data, which keeps the size test below false, so image->size() is
    // reached only with a picture.
    kit::Data data = image ? image->jpegData(1.0) : kit::Data();
    if (data.size() > kMaxFullQualityBytes) {
        const auto size = image->size();
        const auto reduced = updateSizeImage(image, {size.width / 4, size.height / 4});
        data = reduced ? reduced->jpegData(kReducedQuality) : kit::Data();
    }
    // Exactly these two fields: an unchangeable dictionary gets no common parameters added.
    auto params = kit::Dictionary::fromEntries(
        {{"schoolId", kit::Value(libUserSchoolId)}, {"userId", kit::Value(libUserIdNumber)}}, false);
    static auto sender = kit::create<kit::Object>();
    // The body lambda owns the encoded data, while the reply handlers hold the tile weakly, so a
    // pending upload does not keep it alive.
    auto operation = HTTP::POST(
        *sender, address, kit::Value(params), kUploadTag,
        [data = std::move(data)](kit::net::MultipartFormData& form) {
            form.appendPartWithFileData(data, "filename", "login_zhuche.jpg", "image/jpeg");
        },
        kit::weakly(sharedAs<PWMainView>(), [](PWMainView& self, const HTTP::OperationPtr&,
                                               const kit::Value& reply) { self.succeed(reply); }),
        kit::weakly(sharedAs<PWMainView>(),
                    [](PWMainView& self, const HTTP::OperationPtr&, const kit::Error&) { self.fail(); }));
    if (!operation) {
        return;
    }
    operation->setUploadProgressBlock(kit::weakly(
        sharedAs<PWMainView>(), [](PWMainView& self, std::int64_t, std::int64_t sent, std::int64_t expected) {
            // An expected size of zero or less gives no fraction and is skipped; 128,000 sent of
            // 512,000 sets 0.25.
            if (self.progressView && expected > 0) {
                self.progressView->setProgress(static_cast<float>(sent) / static_cast<float>(expected));
            }
        }));
    operation->start();
}

void PWMainView::succeed(const kit::Value& reply) {
    if (reply["result"].integerValue() != 1) {
        fail();
        return;
    }
    const auto text = [](const kit::Value& value) {
        // Nil stays nullopt, so a field the reply lacks differs from one sent as empty text.
        return value.isNil() ? std::nullopt : std::optional<std::string>(value.stringValue());
    };
    url = text(reply["fileAddress"]);
    minUrl = text(reply["listFileAddress"]);
    const kit::Value id = reply["photoId"];
    photoId = text(id);
    isUploadDo = true;
    isUploadDoing = false;
    // The addresses, the id and both flags are set before this call, so the delegate can read them
    // at once.
    if (auto delegate = del.lock()) {
        delegate->uploadUpdateTable();
    }
}

void PWMainView::fail() {
    kit::ToastCenter::defaultCenter().addToast(std::string(kFailedToast));
    isUploadDoing = false;
    isUploadFailed = true;
    // uploadImage clears retryTap_, so at most one recogniser is on the tile however often it
    // fails.
    if (!retryTap_ && last_) {
        retryTap_ = kit::create<kit::TapGestureRecognizer>(
            kit::weakly(sharedAs<PWMainView>(), [](PWMainView& self, kit::GestureRecognizer&) {
                if (self.isUploadFailed && self.last_) {
                    // Copied because uploadImage takes references and assigns last_ while it runs.
                    const auto again = *self.last_;
                    self.isUploadDoing = true;
                    self.uploadImage(again.address, again.schoolId, again.userId);
                }
            }));
        addGestureRecognizer(retryTap_);
    }
}

} // namespace pellak
