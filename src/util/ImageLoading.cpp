#include "util/ImageLoading.h"

#include "kit/net/HTTPRequestOperation.h"
#include "kit/net/URLError.h"
#include "kit/ui/ImageView.h"

namespace pellak::ImageLoading {

namespace {

using Operation = kit::net::HTTPRequestOperation;

// The view's load, if this operation is still it; the view forgets it then.
std::shared_ptr<kit::ImageView> claim(const std::weak_ptr<kit::ImageView>& weakView,
                                      const Operation* operation) {
    auto view = weakView.lock();
    if (!view || view->attached(kLoadKey).object().get() != operation) {
        return nullptr;
    }
    view->attach(kLoadKey, kit::Value());
    return view;
}

} // namespace

void cancel(const std::shared_ptr<kit::ImageView>& view) {
    if (!view) {
        return;
    }
    if (auto running = view->attached(kLoadKey).objectAs<Operation>()) {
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

    kit::net::URLRequest request;
    request.url = url;
    auto operation = Operation::operationWithRequest(request);
    std::weak_ptr<kit::ImageView> weakView = view;
    operation->setCompletionBlockWithSuccess(
        [weakView, completion, url](const Operation::Ptr& op, const kit::Value&) {
            auto target = claim(weakView, op.get());
            if (!target) {
                return;
            }
            auto image = kit::Image::decode(op->responseData());
            if (!image) {
                if (completion) {
                    completion(nullptr,
                               kit::net::makeURLError(kit::net::URLError::CannotDecodeContentData, url));
                }
                return;
            }
            target->setImage(image);
            if (completion) {
                completion(image, std::nullopt);
            }
        },
        [weakView, completion](const Operation::Ptr& op, const kit::Error& error) {
            if (!claim(weakView, op.get())) {
                return;
            }
            if (completion) {
                completion(nullptr, error);
            }
        });
    view->attach(kLoadKey, kit::Value(std::static_pointer_cast<kit::Object>(operation)));
    operation->start();
}

} // namespace pellak::ImageLoading
