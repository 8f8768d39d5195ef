/*
 * Turns an encrypted reply into a parsed value in a chain of steps: find the public key, recover
 * the AES key text, decrypt the body, trim it and parse it. Each step needs the result of the one
 * before, and the first that fails ends the chain with an empty value, so a caller cannot tell
 * which one it was.
 */
#include "net/ReplyDecryption.h"

#include "CoreLib/String+XTJson.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"
#include "net/DES3Util.h"
#include "net/RSAUtil.h"

#include <fstream>
#include <iterator>

namespace pellak::ReplyDecryption {

namespace {

std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

std::optional<std::string> publicKeyText() {
    std::string setting = kit::Settings::shared().text(kPublicKeySetting);
    // PEM text in the setting is used directly; anything else is taken as a resource name.
    if (setting.find("-----BEGIN") != std::string::npos) {
        return setting;
    }
    if (setting.empty()) {
        setting = kDefaultPublicKeyResource;
    }
    const kit::Bundle& bundle = kit::Bundle::main();
    // The "keys" folder wins when both places hold the resource.
    auto path = bundle.pathForResource(setting, "pem", "keys");
    if (!path) {
        path = bundle.pathForResource(setting, "pem");
    }
    if (!path) {
        return std::nullopt;
    }
    return readFile(*path);
}

kit::Value decryptReply(std::string_view sk, std::string_view text) {
    const auto publicKey = publicKeyText();
    if (!publicKey) {
        return kit::Value();
    }
    const auto keyText = RSAUtil::decryptString(sk, *publicKey);
    if (!keyText) {
        return kit::Value();
    }
    const auto plain = DES3Util::AES128Decrypt(text, keyText, keyText);
    if (!plain) {
        return kit::Value();
    }
    // The padding must go before parsing, since it is not part of the JSON.
    const std::string trimmed = kit::text::trim(*plain, kit::CharacterSet::controlCharacters());
    return XTJson::objectFromJSONString(trimmed);
}

} // namespace pellak::ReplyDecryption
