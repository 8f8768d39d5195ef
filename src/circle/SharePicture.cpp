/*
 * Pulls a picture address out of a post's JSON text, tests its scheme and host, then downloads and
 * decodes the picture. A fetch keeps its status and bytes in one shared record, which the session
 * callbacks fill and the last of them judges. The outcome reaches the caller through one function
 * posted to the main loop, whether the address was refused, the exchange failed or a picture
 * arrived.
 */
#include "circle/SharePicture.h"

#include "kit/foundation/Data.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/Mutex.h"
#include "kit/foundation/Value.h"
#include "kit/net/Session.h"
#include "kit/net/URLError.h"

#include <memory>
#include <utility>

namespace pellak::circle {

std::optional<std::string> firstPicturePath(const std::optional<std::string>& info) {
    if (!info) {
        return std::nullopt;
    }
    const kit::Value parsed = kit::json::parse(*info);
    const auto list = parsed.array();
    if (!list || list->count() == 0) {
        return std::nullopt;
    }
    const kit::Value path = (*list)[0]["path"];
    if (!path.isText()) {
        return std::nullopt;
    }
    return path.stringValue();
}

bool isSharePictureAddress(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) {
        return false;
    }
    std::string name = url.substr(0, scheme);
    for (char& c : name) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return (name == "http" || name == "https") && kit::net::Session::isValidURL(url);
}

void fetchSharePicture(const std::string& url, std::function<void(kit::ImagePtr)> done,
                       std::size_t maxBytes) {
    if (!done) {
        return;
    }
    if (!isSharePictureAddress(url)) {
        // A refusal is posted rather than called here, so the caller can finish its own set-up
        // before `done` runs.
        kit::dispatch::main([done] { done(nullptr); });
        return;
    }
    // The engine's callbacks may come from its own thread: the body is kept under a lock.
    struct Load {
        kit::Mutex mutex;
        kit::Data bytes KIT_GUARDED_BY(mutex);
        // Stays 0 when no response arrives, which the 200 to 299 test then turns away.
        long status KIT_GUARDED_BY(mutex) = 0;
    };
    auto load = std::make_shared<Load>();
    kit::net::Session::Callbacks callbacks;
    callbacks.didReceiveResponse = [load](const kit::net::HTTPURLResponse& response) {
        kit::MutexLock lock(load->mutex);
        load->status = response.statusCode;
    };
    callbacks.didReceiveData = [load, maxBytes](const std::uint8_t* bytes, std::size_t length) -> long {
        kit::MutexLock lock(load->mutex);
        // Tested before the copy, so the buffer does not grow past the limit: with 10 allowed and
        // 8 held, a chunk of 2 is taken and one of 3 is refused with an error code.
        if (load->bytes.size() + length > maxBytes) {
            return kit::net::URLError::DataLengthExceedsMaximum;
        }
        load->bytes.insert(load->bytes.end(), bytes, bytes + length);
        return 0;
    };
    callbacks.didComplete = [load, done](std::optional<kit::net::HTTPURLResponse>&&,
                                         std::optional<kit::Error>&& error) {
        // Moved out of the record under the lock and posted once the lock is released. It stays
        // unset on a failure, and a good status with no bytes counts as one.
        std::optional<kit::Data> body;
        {
            kit::MutexLock lock(load->mutex);
            if (!error && load->status >= 200 && load->status < 300 && !load->bytes.empty()) {
                body = std::move(load->bytes);
            }
        }
        // Decoding waits for a turn of its own: the engine's callbacks must stay quick.
        kit::dispatch::main(
            [done, body = std::move(body)] { done(body ? kit::Image::decode(*body) : nullptr); });
    };
    kit::net::URLRequest request;
    request.url = url;
    request.timeoutInterval = kSharePictureTimeout;
    kit::net::Session::shared().start(std::move(request), std::move(callbacks));
}

} // namespace pellak::circle
