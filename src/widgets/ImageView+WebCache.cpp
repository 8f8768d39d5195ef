/*
 * Loads pictures into views: each setter cancels the view's earlier load of that kind, shows the
 * placeholder and calls start, which asks the image loader or, during a hold, queues pictures
 * already on disk. Running and queued loads alike are kept on the view as an ImageLoad under a
 * key, so cancelKey stops both the same way. The queue is one for the whole process, and
 * releaseDiskPictures runs it in order.
 */
#include "widgets/ImageView+WebCache.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"

#include <functional>
#include <utility>
#include <vector>

namespace pellak::WebCache {

namespace {

// Separate keys let a button load its image and its background side by side. Closures keep the
// bare pointers, so a key must outlive its loads, as these constants do.
constexpr const char* kImageLoadKey = "pellak.webCache.image";
constexpr const char* kBackgroundLoadKey = "pellak.webCache.background";

void cancelKey(kit::View& view, const char* key) {
    if (auto running = view.attached(key).objectAs<kit::ImageLoad>()) {
        running->cancel();
    }
    // Cleared even when nothing was running, so the view does not hold on to an old load.
    view.attach(key, kit::Value());
}

// The loads of pictures on disk put off while the hold lasts, in the order asked for.
struct Hold {
    bool on = false;
    std::vector<std::function<void()>> waiting;
};

Hold& hold() {
    static Hold held;
    return held;
}

// Starts a load whose picture goes to apply(view, image); the load is kept on the view under key.
template <class V>
void start(const std::shared_ptr<V>& view, const char* key, const std::string& url,
           kit::ImageLoadOptions options, kit::ImageLoader::Progress progress,
           kit::ImageLoader::Completion completion, void (*apply)(V&, const kit::ImagePtr&, unsigned),
           unsigned state) {
    std::weak_ptr<V> weakView = view;
    if (hold().on && kit::ImageLoader::shared().hasDiskCopy(url)) {
        // Kept on the view as its load: a new load into the view, or cancelImageLoad, cancels it.
        auto waiting = kit::create<kit::ImageLoad>();
        view->attach(key, kit::Value(std::static_pointer_cast<kit::Object>(waiting)));
        // The view is captured weakly, so the queue does not keep a closed screen's views alive.
        // The call moves the callbacks out, which needs mutable and means each entry can run only
        // once.
        hold().waiting.push_back([waiting, weakView, key, url, options, progress = std::move(progress),
                                  completion = std::move(completion), apply, state]() mutable {
            auto target = weakView.lock();
            // A cancelled or orphaned entry ends here without its completion.
            if (!target || waiting->isCancelled()) {
                return;
            }
            // By now the hold is off, so this second pass reaches the loader. A load still running
            // then takes the place of the waiting one on the view.
            start<V>(target, key, url, options, std::move(progress), std::move(completion), apply, state);
        });
        return;
    }
    auto load = kit::ImageLoader::shared().load(
        url, options, std::move(progress),
        [weakView, key, completion, apply, state](const kit::ImagePtr& image,
                                                  const std::optional<kit::Error>& error,
                                                  kit::ImageCacheType type, const std::string& address) {
            if (auto target = weakView.lock()) {
                // Cleared before the completion runs: a completion that starts a new load into
                // this view would otherwise have that load wiped from it.
                target->attach(key, kit::Value());
                // On failure the placeholder stays.
                if (image) {
                    apply(*target, image, state);
                }
            }
            // Runs for a failed load too, and even when the view is gone, so it must cope with an
            // absent image.
            if (completion) {
                completion(image, error, type, address);
            }
        });
    // A cached picture can finish inside load(), after the callback has cleared the key; attaching
    // then would leave a finished load on the view.
    if (!load->isFinished()) {
        view->attach(key, kit::Value(std::static_pointer_cast<kit::Object>(load)));
    }
}

// The unused state keeps the signature start expects; image views pass 0.
void applyImage(kit::ImageView& view, const kit::ImagePtr& image, unsigned) {
    view.setImage(image);
}
void applyButtonImage(kit::Button& button, const kit::ImagePtr& image, unsigned state) {
    button.setImage(image, state);
}
void applyButtonBackground(kit::Button& button, const kit::ImagePtr& image, unsigned state) {
    button.setBackgroundImage(image, state);
}

} // namespace

void setImageWithURL(const std::shared_ptr<kit::ImageView>& view, const std::string& url,
                     const kit::ImagePtr& placeholder, kit::ImageLoadOptions options,
                     kit::ImageLoader::Progress progress, kit::ImageLoader::Completion completion) {
    if (!view) {
        return;
    }
    cancelKey(*view, kImageLoadKey);
    // Must come before start, which may show a cached picture at once; set afterwards, the
    // placeholder would cover it.
    view->setImage(placeholder);
    start<kit::ImageView>(view, kImageLoadKey, url, options, std::move(progress), std::move(completion),
                          applyImage, 0);
}

void setImageWithURL(const std::shared_ptr<kit::Button>& button, const std::string& url, unsigned state,
                     const kit::ImagePtr& placeholder, kit::ImageLoader::Completion completion) {
    if (!button) {
        return;
    }
    // Leaves a running background load alone.
    cancelKey(*button, kImageLoadKey);
    button->setImage(placeholder, state);
    start<kit::Button>(button, kImageLoadKey, url, {}, nullptr, std::move(completion), applyButtonImage,
                       state);
}

void setBackgroundImageWithURL(const std::shared_ptr<kit::Button>& button, const std::string& url,
                               unsigned state, const kit::ImagePtr& placeholder,
                               kit::ImageLoader::Completion completion) {
    if (!button) {
        return;
    }
    cancelKey(*button, kBackgroundLoadKey);
    button->setBackgroundImage(placeholder, state);
    start<kit::Button>(button, kBackgroundLoadKey, url, {}, nullptr, std::move(completion),
                       applyButtonBackground, state);
}

void holdDiskPictures() {
    hold().on = true;
}

void releaseDiskPictures() {
    // Switched off first, or each queued load would see the hold and queue itself again.
    hold().on = false;
    // Taken out before running, so a load queued from a completion that starts a new hold does not
    // change the list being walked.
    auto waiting = std::exchange(hold().waiting, {});
    for (auto& load : waiting) {
        load();
    }
}

void cancelImageLoad(const std::shared_ptr<kit::View>& view) {
    if (!view) {
        return;
    }
    // A queued load is only marked cancelled; its entry stays in the queue until the release skips
    // it.
    cancelKey(*view, kImageLoadKey);
    cancelKey(*view, kBackgroundLoadKey);
}

} // namespace pellak::WebCache
