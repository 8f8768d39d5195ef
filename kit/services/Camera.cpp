#include "kit/services/Camera.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Mutex.h"
#include "kit/foundation/Timer.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/QR.h"
#include "kit/services/PhotoLibrary.h"

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kit {

Camera& Camera::shared() {
    static Camera camera;
    return camera;
}

void Camera::reset() {
    shared().source_ = nullptr;
    shared().taker_ = nullptr;
    shared().choosesPictures_ = false;
}

ImagePtr Camera::takePicture() const {
    return source_ ? source_() : nullptr;
}

void Camera::takeShot(Reply reply) {
    if (!reply) {
        return;
    }
    if (!taker_) {
        ImagePtr frame = takePicture();
        const bool live = static_cast<bool>(frame);
        dispatch::main([reply = std::move(reply), frame = std::move(frame), live] {
            reply(Shot{frame, std::nullopt, live});
        });
        return;
    }
    // Heard once, on a later turn, whatever the taker does.
    auto once = std::make_shared<Reply>(std::move(reply));
    taker_([once](const Shot& shot) {
        dispatch::main([once, shot] {
            if (auto owed = std::exchange(*once, nullptr)) {
                owed(shot);
            }
        });
    });
}

void Camera::capture(Answer answer, Refused refused) {
    if (!answer) {
        return;
    }
    if (taker_) {
        takeShot([answer = std::move(answer), refused = std::move(refused)](const Shot& shot) {
            if (!shot.picture && shot.refusal && !shot.refusal->empty() && refused) {
                refused(*shot.refusal);
            }
            answer(shot.picture);
        });
        return;
    }
    dispatch::main([answer = std::move(answer), picture = takePicture()] { answer(picture); });
}

namespace {

// One scan for codes; the handle scanCodes gives keeps it going.
class CodeScan : public std::enable_shared_from_this<CodeScan> {
public:
    CodeScan(double interval, Camera::Look look) : interval_(interval), look_(std::move(look)) {}
    ~CodeScan() {
        if (timer_) {
            timer_->invalidate();
        }
    }

    void start() {
        if (Camera::shared().givesFrames()) {
            // A source's frames come at once and are looked at as they come.
            timer_ =
                Timer::scheduledTimer(interval_, true, kit::weakly(shared_from_this(), [](CodeScan& scan) {
                                          scan.lookAtFrame(Camera::shared().takePicture());
                                      }));
            return;
        }
        ask();
    }

    void ask() {
        Camera::shared().takeShot(kit::weakly(
            shared_from_this(), [](CodeScan& scan, const Camera::Shot& shot) { scan.lookAtShot(shot); }));
    }

private:
    void lookAtFrame(const ImagePtr& frame) {
        if (!frame) {
            return; // a frame that did not come is waited for
        }
        if (look_.seen) {
            auto keep = shared_from_this();
            look_.seen(frame);
        }
        const auto codes = qr::read(*frame);
        if (!codes.empty()) {
            // The screen may stop the scan as it hears of the code.
            auto keep = shared_from_this();
            auto found = look_.found;
            if (found) {
                found(codes.front());
            }
        }
    }

    void lookAtShot(const Camera::Shot& shot) {
        if (!shot.picture) {
            done_ = true;
            if (auto ended = look_.ended) {
                auto keep = shared_from_this();
                ended(shot.refusal);
            }
            return;
        }
        if (shot.live && look_.seen) {
            auto keep = shared_from_this();
            look_.seen(shot.picture);
        }
        if (done_) {
            return;
        }
        // A picture may be large (a photo of a hundred megapixels): it is searched off the main
        // loop, and what was found comes back to it.
        std::weak_ptr<CodeScan> weak = shared_from_this();
        dispatch::global([weak, picture = shot.picture, live = shot.live] {
            auto codes = qr::read(*picture);
            dispatch::main([weak, codes = std::move(codes), live] {
                if (auto scan = weak.lock()) {
                    scan->heard(codes, live);
                }
            });
        });
    }

    void heard(const std::vector<std::string>& codes, bool live) {
        if (done_) {
            return;
        }
        if (!codes.empty()) {
            done_ = true;
            auto keep = shared_from_this();
            if (auto found = look_.found) {
                found(codes.front());
            }
            return;
        }
        if (!live) {
            // A picture the person chose and looked at: without a word they would only see the
            // chooser come back. The look ends saying why; the screen asks again once it is read.
            done_ = true;
            if (auto ended = look_.ended) {
                auto keep = shared_from_this();
                ended(std::string(Camera::kNoCodeMessage));
            }
            return;
        }
        // A running camera's frame without a code: the next one, silently.
        dispatch::after(interval_, kit::weakly(shared_from_this(), [](CodeScan& scan) { scan.ask(); }));
    }

    double interval_;
    Camera::Look look_;
    std::shared_ptr<Timer> timer_;
    bool done_ = false;
};

} // namespace

std::shared_ptr<void> Camera::scanCodes(double interval, Look look) {
    if (!isAvailable() || !look.found) {
        return nullptr;
    }
    auto scan = std::make_shared<CodeScan>(interval, std::move(look));
    scan->start();
    return scan;
}

std::shared_ptr<void> Camera::scanCodes(double interval, std::function<void(const std::string& code)> found) {
    Look look;
    look.found = std::move(found);
    return scanCodes(interval, std::move(look));
}

Camera::Taker Camera::pictureFiles() {
    return [](Reply reply) {
        PhotoPickRequest request;
        request.maximumCount = 1;
        PhotoPicker::pick(request, [reply](const std::optional<std::vector<std::filesystem::path>>& files) {
            if (!files) {
                reply(Shot{});
                return;
            }
            if (files->empty()) {
                // The chooser left the file out and said why.
                reply(Shot{nullptr, std::string(), false});
                return;
            }
            PhotoLibrary::readPictures(
                {files->front()}, [reply](const std::vector<ImagePtr>& pictures, const std::string& refusal) {
                    if (pictures.empty()) {
                        reply(Shot{nullptr,
                                   refusal.empty() ? std::string(PhotoLibrary::kUnreadableMessage) : refusal,
                                   false});
                        return;
                    }
                    reply(Shot{pictures.front()->withScale(1), std::nullopt, false});
                });
        });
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

    void take(Camera::Reply reply) {
        lastAsked_ = Clock::current().monotonic();
        if (failed_) {
            files_(std::move(reply));
            return;
        }
        waiting_.push_back(std::move(reply));
        if (!reading_) {
            start();
        }
        handOut();
    }

private:
    // What the reader's thread shares with the main thread.
    struct Feed {
        Mutex mutex;
        ImagePtr latest KIT_GUARDED_BY(mutex);
        bool ended KIT_GUARDED_BY(mutex) = false;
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
                MutexLock lock(feed->mutex);
                feed->latest = std::move(frame);
            }
            MutexLock lock(feed->mutex);
            feed->ended = true;
        }).detach();
        idle_ = Timer::scheduledTimer(1, true, kit::weakly(shared_from_this(), [](Webcam& self) {
                                          if (Clock::current().monotonic() - self.lastAsked_ > kIdleSeconds) {
                                              self.stop();
                                          }
                                      }));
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
            MutexLock lock(feed_->mutex);
            frame = feed_->latest;
            ended = feed_->ended && !feed_->stopping;
        }
        if (!frame && !ended) {
            dispatch::after(kFrameWait,
                            kit::weakly(shared_from_this(), [](Webcam& self) { self.handOut(); }));
            return;
        }
        if (ended) {
            failed_ = true;
            stop();
        }
        auto answers = std::move(waiting_);
        waiting_.clear();
        for (auto& reply : answers) {
            if (ended) {
                files_(std::move(reply));
            } else {
                reply(Camera::Shot{frame, std::nullopt, true});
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
    std::vector<Camera::Reply> waiting_;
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
    return [webcam](Reply reply) { webcam->take(std::move(reply)); };
}

} // namespace kit
