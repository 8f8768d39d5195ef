#include "util/ImageLoading.h"

#include "kit/foundation/WeakBind.h"
#include "kit/services/ImageLoader.h"
#include "kit/ui/ImageView.h"

namespace pellak::ImageLoading {

void cancel(const std::shared_ptr<kit::ImageView>& view) {
    if (!view) {
        return;
    }
    if (auto running = view->attached(kLoadKey).objectAs<kit::ImageLoad>()) {
        view->attach(kLoadKey, kit::Value());
        running->cancel();
    }
}

void setImageWithURL(const std::shared_ptr<kit::ImageView>& view, const std::string& url,
                     const kit::ImagePtr& placeholder, Completion completion) {
    if (!view) {
        return;
    }
    cancel(view);
    view->setImage(placeholder);

    // A picture kept in memory or on disk answers before load() returns; a download answers
    // later, unless a newer load into the view cancelled this one first (its completion then never
    // runs). A failed address is asked for again: the view's own retry depends on it.
    auto load = kit::ImageLoader::shared().load(
        url, kit::ImageLoadOptions{.retryFailed = true}, nullptr,
        kit::weakly(view, [completion](kit::ImageView& target, const kit::ImagePtr& image,
                                       const std::optional<kit::Error>& error, kit::ImageCacheType,
                                       const std::string&) {
            target.attach(kLoadKey, kit::Value());
            if (image) {
                target.setImage(image);
            }
            if (completion) {
                completion(image, image ? std::nullopt : error);
            }
        }));
    if (!load->isFinished()) {
        view->attach(kLoadKey, kit::Value(std::static_pointer_cast<kit::Object>(load)));
    }
}

} // namespace pellak::ImageLoading
