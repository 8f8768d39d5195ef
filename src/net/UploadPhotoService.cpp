#include "net/UploadPhotoService.h"

#include "CoreLib/String+XTDigest.h"
#include "CoreLib/String+XTString.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "kit/net/HTTPRequestOperation.h"
#include "kit/net/RequestSerializer.h"
#include "net/Object+PortAPI.h"
#include "net/internal/PortAPIFrame.h"
#include "util/PellakUitlCommon.h"

namespace pellak {

namespace {

// The requests of this service run on one object of their own, as no screen owns them.
kit::Object& uploadSender() {
    static const auto sender = kit::create<kit::Object>();
    return *sender;
}

std::string uploadKeyPart(const char* key) {
    const kit::Value value = kit::UserDefaults::standard().objectForKey(key);
    return value.isNil() ? std::string("(null)") : value.description();
}

// Puts the data under the key (none: the store chooses) and answers the store's status (0 when no
// answer came) and its reply.
void putUploadData(const kit::Data& data, const std::optional<std::string>& key, const std::string& token,
                   std::function<void(long status, const kit::Value& reply)> done) {
    const std::string url = kit::Settings::shared().text(UploadPhotoService::kUploadServerSetting);
    kit::Dictionary fields{{"token", kit::Value(token)}};
    if (key) {
        fields.set("key", kit::Value(*key));
    }
    HTTP::POST(
        uploadSender(), url, kit::Value(fields.mutableCopy()), 0,
        [data](kit::net::MultipartFormData& form) {
            form.appendPartWithFileData(data, "file", "file", "application/octet-stream");
        },
        [done](const HTTP::OperationPtr& operation, const kit::Value& reply) {
            const long status = operation && operation->response() ? operation->response()->statusCode : 200;
            done(status, reply);
        },
        [done](const HTTP::OperationPtr& operation, const kit::Error&) {
            done(operation && operation->response() ? operation->response()->statusCode : 0, kit::Value());
        });
}

bool uploadAccepted(long status, const kit::Value& reply) {
    return status >= 200 && status < 300 && reply.isDictionary() && !reply["key"].isNil();
}

std::string uploadedPictureURL(const kit::Value& reply) {
    return kit::Settings::shared().text(UploadPhotoService::kImageServerSetting) + reply["key"].description();
}

} // namespace

std::optional<kit::Data> UploadPhotoService::getDealedImageData(const std::shared_ptr<kit::Image>& image,
                                                                int type) {
    if (!image) {
        return std::nullopt;
    }
    std::shared_ptr<kit::Image> picture = image;
    const kit::Size size = image->size();
    if (type == 1 && (size.width > 720 || size.height > 1280)) {
        const float byWidth = 720.0f / static_cast<float>(size.width);
        const float byHeight = 1280.0f / static_cast<float>(size.height);
        const float ratio = byWidth < byHeight ? byWidth : byHeight;
        picture = PellakUitlCommon::updateSizeImage(image, {size.width * ratio, size.height * ratio});
    } else if (type == 0 && size.width > 200) {
        picture = PellakUitlCommon::updateSizeImage(image, {200, 200});
    }
    if (!picture) {
        return std::nullopt;
    }
    return picture->jpegData(0.7);
}

std::string UploadPhotoService::getFileNameWithType(int type) {
    std::string key = kit::format("%@/%@/", uploadKeyPart("userSchoolId"), uploadKeyPart("userIdNumber"));
    if (type == 0) {
        key += "head/";
    } else if (type == 1) {
        key += "circle/";
    }
    key += XTDigest::md5Digest(
        kit::format("%0.0f_%@", kit::Date::now().timeIntervalSince1970(), XTString::UUID()));
    return key;
}

void UploadPhotoService::uploadImage(const std::shared_ptr<kit::Image>& image, int type, Progress progress,
                                     Success success, Failure failure) {
    const kit::Value token = kit::UserDefaults::standard().objectForKey(kTokenKey);
    const auto data = getDealedImageData(image, type);
    if (!data) {
        if (failure) {
            failure();
        }
        return;
    }
    const auto length = static_cast<std::int64_t>(data->size());
    const std::string key = getFileNameWithType(type);
    auto retry = [data, length, success, failure] {
        getQiniuUploadToken(
            [data, length, success, failure](const std::string& fresh) {
                putUploadData(*data, std::nullopt, fresh,
                              [length, success, failure](long status, const kit::Value& reply) {
                                  if (uploadAccepted(status, reply)) {
                                      if (success) {
                                          success(uploadedPictureURL(reply), length);
                                      }
                                  } else if (failure) {
                                      failure();
                                  }
                              });
            },
            [failure](const kit::Value&) {
                if (failure) {
                    failure();
                }
            });
    };
    if (!token.isText() || token.stringValue().empty()) {
        // The store client refuses to start without a token: renew it first.
        retry();
        return;
    }
    putUploadData(*data, key, token.stringValue(),
                  [key, progress, length, success, failure, retry](long status, const kit::Value& reply) {
                      if (uploadAccepted(status, reply)) {
                          if (progress) {
                              progress(key, 1.0f);
                          }
                          if (success) {
                              success(uploadedPictureURL(reply), length);
                          }
                      } else if (status == 401) {
                          retry();
                      } else if (failure) {
                          failure();
                      }
                  });
}

void UploadPhotoService::getQiniuUploadToken(std::function<void(const std::string& token)> success,
                                             std::function<void(const kit::Value&)> failure) {
    const std::string url =
        PortAPI::serverURL(PortAPI::kRouteServerSetting, "r=user/identification/getqiniutoken");
    PortAPI::frame::send(
        uploadSender(), PortAPI::frame::Transport::CookiesPOST, url, kit::Value(),
        [success, failure](const kit::Value& reply) {
            const kit::Value token = reply["data"]["token"];
            if (!PortAPI::frame::routeSucceeded(reply) || !token.isText()) {
                if (failure) {
                    failure(kit::Value());
                }
                return;
            }
            auto& defaults = kit::UserDefaults::standard();
            defaults.setObject(token, kTokenKey);
            defaults.synchronize();
            if (success) {
                success(token.stringValue());
            }
        },
        [failure](const PortAPI::Failure&) {
            if (failure) {
                failure(kit::Value());
            }
        });
}

} // namespace pellak
