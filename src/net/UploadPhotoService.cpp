/*
 * Prepares pictures as JPEG data and posts them to a storage server as multipart forms.
 * uploadImage scales and encodes a picture, sends it with the token kept in the user defaults and,
 * if the token is missing or refused, fetches a new one and tries once more. uploadImages runs a
 * list through uploadImage one picture at a time, carrying its state in a shared ListUpload that
 * the callbacks keep alive. The outcome comes through the callbacks, each of which may be left
 * empty.
 */
#include "net/UploadPhotoService.h"

#include "CoreLib/String+XTDigest.h"
#include "CoreLib/String+XTString.h"
#include "Entity/QiNiuImageVO.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "kit/net/RequestSerializer.h"
#include "net/Object+HTTP.h"
#include "net/internal/PortAPIFrame.h"
#include "util/PellakUitlCommon.h"

#include <cstdio>

namespace pellak {

// The length checks on tokens and store keys use kMaximumKeptText. Tying it to the store's own
// limit means a token that passes the check also fits the user defaults.
static_assert(UploadPhotoService::kMaximumKeptText == kit::ValueStore::kMaximumText,
              "the user defaults keep texts of this bound");

namespace {

inline constexpr const char* kUploadServerSetting = "UploadServer"; // the store's upload address
inline constexpr const char* kImageServerSetting = "ImageServer";   // serves what was stored, ends in "/"
// Written by getQiniuUploadToken and read at the start of each uploadImage.
inline constexpr const char* kTokenKey = "QiNiuToken";
inline constexpr const char* kTokenRoute = "r=user/identification/getqiniutoken";

// Each exchange with the store is sent by an object of its own, kept alive by its request.
class UploadSender : public kit::Object {
public:
    std::string className() const override { return "UploadPhotoService"; }
};

// The store's answer: the HTTP status (or kMissingArgumentStatus) and its reply.
using PutCompletion = std::function<void(long status, const kit::Value& reply)>;

// Puts the bytes under the key (none: the store chooses) with the token.
void putData(const kit::Data& data, const std::optional<std::string>& key, const std::string& token,
             const UploadPhotoService::ProgressBlock& progress, PutCompletion completion) {
    // Nothing is sent without a token. The completion is still called later, from the main queue,
    // and its special status makes uploadImage fetch a token just as a 401 does.
    if (token.empty()) {
        kit::dispatch::main(
            [completion] { completion(UploadPhotoService::kMissingArgumentStatus, kit::Value()); });
        return;
    }
    kit::Dictionary fields{{"token", kit::Value(token)}};
    if (key) {
        fields.set("key", kit::Value(*key));
    }
    auto sender = kit::create<UploadSender>();
    // When the store chooses the key, progress callbacks get an empty key and the form's file name
    // falls back to "file".
    const std::string progressKey = key.value_or("");
    auto operation = HTTP::POST(
        *sender, PortAPI::serverURL(kUploadServerSetting, ""), kit::Value(fields.copy()), 0,
        [data, progressKey](kit::net::MultipartFormData& form) {
            form.appendPartWithFileData(data, "file", progressKey.empty() ? "file" : progressKey,
                                        "application/octet-stream");
        },
        [completion](const HTTP::OperationPtr& op, const kit::Value& reply) {
            // A success without a response object counts as 200, so the reply alone then decides.
            completion(op && op->response() ? op->response()->statusCode : 200, reply);
        },
        [completion](const HTTP::OperationPtr& op, const kit::Error&) {
            // Without a response, as when the connection fails, the status is -1, which
            // uploadImage does not retry.
            completion(op && op->response() ? op->response()->statusCode : -1, kit::Value());
        });
    if (operation && progress) {
        operation->setUploadProgressBlock(
            [progress, progressKey](std::int64_t, std::int64_t sent, std::int64_t total) {
                // An unknown or zero total gives no fraction, so such a report is dropped. With 50
                // of 200 bytes sent, percent is 0.25.
                if (total > 0) {
                    const float percent = static_cast<float>(sent) / static_cast<float>(total);
                    kit::dispatch::main([progress, progressKey, percent] { progress(progressKey, percent); });
                }
            });
    }
}

// The stored picture's address, when the store took it.
std::optional<std::string> storedAddress(long status, const kit::Value& reply) {
    // A success status is not enough: the reply must also name the stored key, because the address
    // is built from it.
    const kit::Value key = reply["key"];
    if (status < 200 || status > 299 || !key.isText() || key.text()->empty() ||
        key.text()->size() > UploadPhotoService::kMaximumKeptText) {
        return std::nullopt;
    }
    return PortAPI::serverURL(kImageServerSetting, *key.text());
}

std::string storedKeyText(const char* key) {
    const kit::Value value = kit::UserDefaults::standard().objectForKey(key);
    // The placeholder ends up in the path when a value is missing; uploadImage avoids that by
    // asking for a key only when both values exist.
    return value.isNil() ? std::string("(null)") : value.description();
}

// The state of one list upload.
struct ListUpload {
    std::vector<std::shared_ptr<kit::Image>> images;
    int type = 0;
    UploadPhotoService::ListProgressBlock progress;
    UploadPhotoService::ListSuccessBlock success;
    UploadPhotoService::FailureBlock failure;
    // Its size is also the index of the next picture, so results stay in the order of images.
    std::vector<std::shared_ptr<QiNiuImageVO>> results;
    float done = 0;
    float step = 0;
};

void uploadNext(const std::shared_ptr<ListUpload>& upload) {
    // At least one picture must be left, or the index runs past the end. uploadImages ensures this
    // for the first call and the size comparison below for the later ones.
    const std::size_t index = upload->results.size();
    // No byte progress is asked for, since the list reports whole pictures only.
    UploadPhotoService::uploadImage(
        upload->images[index], upload->type, nullptr,
        [upload](const std::string& imageURL, std::int64_t sizes) {
            auto image = kit::create<QiNiuImageVO>();
            image->imageURL = imageURL;
            image->sizes = sizes;
            upload->results.push_back(std::move(image));
            // With four pictures the reports are 0.25, 0.5, 0.75 and 1, each made before the next
            // upload starts or success is called.
            upload->done += upload->step;
            if (upload->progress) {
                upload->progress(static_cast<double>(upload->done));
            }
            if (upload->results.size() == upload->images.size()) {
                if (upload->success) {
                    upload->success(upload->results);
                }
            } else {
                // The next picture starts only from the success of this one, so uploads never
                // overlap within a list.
                uploadNext(upload);
            }
        },
        [upload] {
            // The first failure ends the list: later pictures are not sent, and the results
            // gathered so far are not handed over.
            if (upload->failure) {
                upload->failure();
            }
        });
}

} // namespace

std::optional<kit::Data> UploadPhotoService::getDealedImageData(const std::shared_ptr<kit::Image>& image,
                                                                int type) {
    if (!image) {
        return std::nullopt;
    }
    kit::ImagePtr picture = image;
    const kit::Size size = image->size();
    if (type == kPostPicture && (size.width > 720 || size.height > 1280)) {
        // The smaller ratio makes both sides fit and keeps the proportions. For 1440 by 1920 the
        // ratios are 0.5 and about 0.67, so the picture becomes 720 by 960.
        const float widthRatio = 720.0f / static_cast<float>(size.width);
        const float heightRatio = 1280.0f / static_cast<float>(size.height);
        const float ratio = widthRatio < heightRatio ? widthRatio : heightRatio;
        picture = PellakUitlCommon::updateSizeImage(image, {size.width * ratio, size.height * ratio});
    } else if (type == kHeadPicture && size.width > 200) {
        // Only the width decides here: a head picture at most 200 wide keeps its size, whatever
        // its height.
        picture = PellakUitlCommon::updateSizeImage(image, {200, 200});
    }
    if (!picture) {
        return std::nullopt;
    }
    // Pictures that needed no scaling are encoded again too, so the upload is JPEG data in each
    // case.
    return picture->jpegData(0.7);
}

std::string UploadPhotoService::getFileNameWithType(int type) {
    // For school 12 and user 34, a head picture gets "12/34/head/" and a digest. A type that is
    // neither head nor post gets no folder of its own.
    std::string key = storedKeyText("userSchoolId") + "/" + storedKeyText("userIdNumber") + "/";
    if (type == kHeadPicture) {
        key += "head/";
    } else if (type == kPostPicture) {
        key += "circle/";
    }
    char seconds[64];
    std::snprintf(seconds, sizeof seconds, "%0.0f", kit::Date::now().timeIntervalSince1970());
    // Whole seconds can repeat between two uploads; the UUID is what keeps their names apart.
    key += XTDigest::md5Digest(std::string(seconds) + "_" + XTString::UUID());
    return key;
}

void UploadPhotoService::uploadImage(const std::shared_ptr<kit::Image>& image, int type,
                                     ProgressBlock progress, SuccessBlock success, FailureBlock failure) {
    auto fail = [failure] {
        if (failure) {
            failure();
        }
    };
    const kit::Value token = kit::UserDefaults::standard().objectForKey(kTokenKey);
    const std::optional<kit::Data> data = getDealedImageData(image, type);
    // This failure is reported before uploadImage returns, so callers must be ready for the
    // callback during the call.
    if (!data || data->empty()) {
        fail();
        return;
    }
    // The size reported on success is that of the encoded data, not of the picture handed in.
    const auto sizes = static_cast<std::int64_t>(data->size());
    auto succeed = [success, sizes](const std::string& imageURL) {
        if (success) {
            success(imageURL, sizes);
        }
    };
    // Before sign-in (the head picture of a registration) there is no user to file the picture
    // under, and a key naming "(null)" would be refused: the store chooses the key then, as it
    // does on the second attempt.
    const bool filed = !kit::UserDefaults::standard().objectForKey("userSchoolId").isNil() &&
                       !kit::UserDefaults::standard().objectForKey("userIdNumber").isNil();
    putData(*data, filed ? std::optional<std::string>(getFileNameWithType(type)) : std::nullopt,
            token.textOr(), progress, [data, progress, succeed, fail](long status, const kit::Value& reply) {
                // A success status with an unusable key also falls through, and then ends as a
                // failure below because it is no token problem.
                if (const auto address = storedAddress(status, reply)) {
                    succeed(*address);
                    return;
                }
                // Only a refused or missing token is worth another attempt; other statuses would
                // not be cured by a new token.
                if (status != 401 && status != kMissingArgumentStatus) {
                    fail();
                    return;
                }
                // One new token and one more attempt, under a key the store chooses.
                getQiniuUploadToken(
                    [data, progress, succeed, fail](const std::string& token) {
                        // The outcome of this attempt is final, which rules out an endless loop
                        // when new tokens are refused too. Progress starts over, now with an empty
                        // key.
                        putData(*data, std::nullopt, token, progress,
                                [succeed, fail](long again, const kit::Value& answer) {
                                    if (const auto address = storedAddress(again, answer)) {
                                        succeed(*address);
                                    } else {
                                        fail();
                                    }
                                });
                    },
                    [fail](const kit::Value&) { fail(); });
            });
}

void UploadPhotoService::uploadImages(const std::vector<std::shared_ptr<kit::Image>>& images, int type,
                                      ListProgressBlock progress, ListSuccessBlock success,
                                      FailureBlock failure) {
    auto upload = std::make_shared<ListUpload>();
    upload->images = images;
    upload->type = type;
    upload->progress = std::move(progress);
    upload->success = std::move(success);
    upload->failure = std::move(failure);
    if (images.empty()) {
        // An empty list succeeds with no results and no progress report, and is answered from the
        // main queue after this call has returned. Returning here also keeps the division below
        // from a zero count.
        kit::dispatch::main([upload] {
            if (upload->success) {
                upload->success({});
            }
        });
        return;
    }
    upload->step = 1.0f / static_cast<float>(images.size());
    // The state must be complete before this call, since uploadNext can reach the callbacks and
    // step at once.
    uploadNext(upload);
}

void UploadPhotoService::getQiniuUploadToken(TokenBlock success, TokenFailureBlock failure) {
    auto sender = kit::create<UploadSender>();
    // The details of the failure are dropped: callers get an empty value for a network error and
    // for an unusable reply alike.
    auto fail = [failure](const PortAPI::Failure&) {
        if (failure) {
            failure(kit::Value());
        }
    };
    PortAPI::frame::send(
        *sender, PortAPI::frame::Transport::CookiesPOST,
        PortAPI::serverURL(PortAPI::kRouteServerSetting, kTokenRoute), kit::Value(),
        [success, fail](const kit::Value& reply) {
            const kit::Value token = reply["data"]["token"];
            // The checks come before the write, so a bad reply leaves the token kept earlier
            // untouched.
            if (!PortAPI::frame::routeSucceeded(reply) || !token.isText() || token.text()->empty() ||
                token.text()->size() > kMaximumKeptText) {
                fail(PortAPI::Failure{});
                return;
            }
            // Kept before success is called, so an upload started from that callback already finds
            // the new token.
            kit::UserDefaults::standard().setObject(token, kTokenKey);
            if (success) {
                success(*token.text());
            }
        },
        fail);
}

} // namespace pellak
