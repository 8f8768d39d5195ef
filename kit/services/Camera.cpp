#include "kit/services/Camera.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Timer.h"
#include "kit/graphics/QR.h"
#include "kit/services/PhotoLibrary.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace kit {

Camera& Camera::shared() {
    static Camera camera;
    return camera;
}

void Camera::reset() {
    shared().source_ = nullptr;
    shared().taker_ = nullptr;
}

ImagePtr Camera::takePicture() const {
    return source_ ? source_() : nullptr;
}

void Camera::capture(Answer answer) {
    if (!answer) {
        return;
    }
    if (taker_) {
        // Answered once, on a later turn, whatever the taker does.
        auto once = std::make_shared<Answer>(std::move(answer));
        taker_([once](const ImagePtr& picture) {
            dispatch::main([once, picture] {
                if (auto owed = std::exchange(*once, nullptr)) {
                    owed(picture);
                }
            });
        });
        return;
    }
    dispatch::main([answer = std::move(answer), picture = takePicture()] { answer(picture); });
}

namespace {

// One scan for codes; the handle scanCodes gives keeps it going.
class CodeScan : public std::enable_shared_from_this<CodeScan> {
public:
    CodeScan(double interval, std::function<void(const std::string&)> found)
        : interval_(interval), found_(std::move(found)) {}
    ~CodeScan() {
        if (timer_) {
            timer_->invalidate();
        }
    }

    void start() {
        std::weak_ptr<CodeScan> weak = shared_from_this();
        if (Camera::shared().givesFrames()) {
            timer_ = Timer::scheduledTimer(interval_, true, [weak] {
                if (auto scan = weak.lock()) {
                    scan->look(Camera::shared().takePicture(), false);
                }
            });
            return;
        }
        ask();
    }

private:
    void ask() {
        std::weak_ptr<CodeScan> weak = shared_from_this();
        Camera::shared().capture([weak](const ImagePtr& picture) {
            if (auto scan = weak.lock()) {
                scan->look(picture, true);
            }
        });
    }

    void look(const ImagePtr& picture, bool asked) {
        if (!picture) {
            // A frame that did not come is waited for; a picture that did not come is the
            // person's no.
            return;
        }
        const auto codes = qr::read(*picture);
        if (!codes.empty()) {
            if (asked) {
                done_ = true;
            }
            // The screen may stop the scan as it hears of the code.
            auto keep = shared_from_this();
            auto found = found_;
            found(codes.front());
            return;
        }
        if (asked && !done_) {
            std::weak_ptr<CodeScan> weak = shared_from_this();
            dispatch::after(interval_, [weak] {
                if (auto scan = weak.lock()) {
                    scan->ask();
                }
            });
        }
    }

    double interval_;
    std::function<void(const std::string&)> found_;
    std::shared_ptr<Timer> timer_;
    bool done_ = false;
};

} // namespace

std::shared_ptr<void> Camera::scanCodes(double interval, std::function<void(const std::string& code)> found) {
    if (!isAvailable() || !found) {
        return nullptr;
    }
    auto scan = std::make_shared<CodeScan>(interval, std::move(found));
    scan->start();
    return scan;
}

Camera::Taker Camera::pictureFiles() {
    return [](Answer answer) {
        struct Pick {
            static void ask(Answer answer) {
                PhotoPickRequest request;
                request.maximumCount = 1;
                PhotoPicker::pick(
                    request, [answer](const std::optional<std::vector<std::filesystem::path>>& files) {
                        if (!files) {
                            answer(nullptr);
                            return;
                        }
                        // A file that is no picture (the chooser said why) is asked for again.
                        ImagePtr picture =
                            files->empty() ? nullptr : PhotoLibrary::imageForAsset(files->front());
                        if (!picture) {
                            ask(answer);
                            return;
                        }
                        answer(picture->withScale(1));
                    });
            }
        };
        Pick::ask(std::move(answer));
    };
}

namespace {

// The machine's webcam while pictures are asked for: a thread of its own opens it and keeps its
// latest frame, handed to whoever asks; the device closes a few seconds after the last picture was
// asked for (the thread is let go, never waited for: a camera may hang). When no camera opens, or
// one stops giving frames, pictures come from files.
class Webcam : public std::enable_shared_from_this<Webcam> {
public:
    static constexpr double kIdleSeconds = 5;
    static constexpr double kFrameWait = 0.05;

    ~Webcam() { stop(); }

    void take(Camera::Answer answer) {
        lastAsked_ = Clock::current().monotonic();
        if (failed_) {
            files_(std::move(answer));
            return;
        }
        waiting_.push_back(std::move(answer));
        if (!reading_) {
            start();
        }
        handOut();
    }

private:
    // What the reader's thread shares with the main thread.
    struct Feed {
        std::mutex mutex;
        ImagePtr latest;
        bool ended = false;
        std::atomic<bool> stopping{false};
    };

    void start() {
        feed_ = std::make_shared<Feed>();
        reading_ = true;
        std::thread([feed = feed_] {
            auto camera = qr::VideoCamera::open();
            while (camera && !feed->stopping) {
                auto frame = camera->nextFrame();
                if (!frame) {
                    break;
                }
                std::lock_guard lock(feed->mutex);
                feed->latest = std::move(frame);
            }
            std::lock_guard lock(feed->mutex);
            feed->ended = true;
        }).detach();
        std::weak_ptr<Webcam> weak = weak_from_this();
        idle_ = Timer::scheduledTimer(1, true, [weak] {
            if (auto self = weak.lock();
                self && Clock::current().monotonic() - self->lastAsked_ > kIdleSeconds) {
                self->stop();
            }
        });
    }

    // Those waiting get the latest frame, or a file's picture once the camera failed; without a
    // frame yet they wait a little longer.
    void handOut() {
        if (waiting_.empty() || !feed_) {
            return;
        }
        ImagePtr frame;
        bool ended = false;
        {
            std::lock_guard lock(feed_->mutex);
            frame = feed_->latest;
            ended = feed_->ended && !feed_->stopping;
        }
        if (!frame && !ended) {
            std::weak_ptr<Webcam> weak = weak_from_this();
            dispatch::after(kFrameWait, [weak] {
                if (auto self = weak.lock()) {
                    self->handOut();
                }
            });
            return;
        }
        if (ended) {
            failed_ = true;
            stop();
        }
        auto answers = std::move(waiting_);
        waiting_.clear();
        for (auto& answer : answers) {
            if (ended) {
                files_(std::move(answer));
            } else {
                answer(frame);
            }
        }
    }

    void stop() {
        if (feed_) {
            feed_->stopping = true;
        }
        reading_ = false;
        if (idle_) {
            idle_->invalidate();
            idle_.reset();
        }
    }

    Camera::Taker files_ = Camera::pictureFiles();
    std::shared_ptr<Feed> feed_;
    std::vector<Camera::Answer> waiting_;
    bool reading_ = false;
    bool failed_ = false;
    std::shared_ptr<Timer> idle_;
    double lastAsked_ = 0;
};

} // namespace

Camera::Taker Camera::webcamOrPictureFiles() {
    if (!qr::VideoCamera::present()) {
        return pictureFiles();
    }
    auto webcam = std::make_shared<Webcam>();
    return [webcam](Answer answer) { webcam->take(std::move(answer)); };
}

} // namespace kit
