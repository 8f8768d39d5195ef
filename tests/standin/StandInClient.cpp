#include "StandInClient.h"

#include "standin/src/Crypto.h"

#include "kit/foundation/Json.h"
#include "src/net/ReplyDecryption.h"

#include <httplib.h>

namespace standin::testing {

namespace {

Answer convert(const httplib::Result& result) {
    Answer answer;
    if (!result) {
        // No answer at all (status 0): the body says why, for the failure's message.
        answer.body = "no answer: " + httplib::to_string(result.error());
        return answer;
    }
    answer.status = result->status;
    for (const auto& [name, value] : result->headers) {
        // A header sent more than once keeps only its last value here.
        answer.headers[name] = value;
    }
    answer.body = result->body;
    // With exceptions off, a body that isn't JSON, such as an HTML page, gives a discarded value
    // instead of throwing.
    answer.value = json::parse(answer.body, nullptr, false);
    return answer;
}

httplib::Params params(const Fields& fields) {
    httplib::Params out;
    for (const auto& [name, value] : fields) {
        out.emplace(name, value);
    }
    return out;
}

httplib::Headers headers(const std::string& token) {
    httplib::Headers out;
    if (!token.empty()) {
        out.emplace("token", token);
    }
    return out;
}

// A handler of the stand-in may take seconds on a machine whose every core is busy.
void patient(httplib::Client& client) {
    client.set_connection_timeout(30, 0);
    client.set_read_timeout(120, 0);
    client.set_write_timeout(120, 0);
}

} // namespace

std::string Answer::header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

Answer Client::get(Family family, const std::string& pathAndQuery, const Fields& fields,
                   const std::string& token) const {
    httplib::Client client(standIn_.origin(family));
    patient(client);
    std::string target = pathAndQuery;
    if (!fields.empty()) {
        // A path may carry its own query: "/index.php?r=x" with un=1 becomes
        // "/index.php?r=x&un=1", while a bare path gets the "?".
        target += (target.find('?') == std::string::npos ? "?" : "&") +
                  httplib::detail::params_to_query_str(params(fields));
    }
    return convert(client.Get(target, headers(token)));
}

Answer Client::post(Family family, const std::string& pathAndQuery, const Fields& fields,
                    const std::string& token) const {
    httplib::Client client(standIn_.origin(family));
    patient(client);
    // httplib doesn't follow redirects unless told to, so a form's 303 and its Location reach the
    // caller.
    return convert(client.Post(pathAndQuery, headers(token), params(fields)));
}

Answer Client::multipart(Family family, const std::string& path, const std::vector<Part>& parts,
                         const std::string& token) const {
    httplib::Client client(standIn_.origin(family));
    patient(client);
    httplib::MultipartFormDataItems items;
    for (const auto& part : parts) {
        items.push_back({part.name, part.content, part.fileName, part.contentType});
    }
    // This local hides the headers() helper, so the token is added by hand.
    httplib::Headers headers;
    if (!token.empty()) {
        headers.emplace("token", token);
    }
    return convert(client.Post(path, headers, items));
}

// Takes two requests: the first tells the caller's ip, the second sends the MD5 of that ip's MD5
// as "un" and gets the token. Returns an empty string when either is refused.
std::string Client::token() const {
    const Answer first = get(Family::Route, "/index.php?r=user/identification/getcookie");
    if (!first.value.is_object() || !first.value.contains("data")) {
        return {};
    }
    const std::string ip = first.value["data"].value("ip", "");
    const Answer second = get(Family::Route, "/index.php?r=user/identification/getcookie",
                              {{"un", crypto::md5Hex(crypto::md5Hex(ip))}});
    // A reply without an "error" field counts as refused.
    if (!second.value.is_object() || second.value.value("error", 1) != 0) {
        return {};
    }
    return second.value["data"].value("token", "");
}

json Client::login(const std::string& account, const std::string& password, const std::string& token) const {
    return decrypted(route("user/identification/login",
                           {{"account", account}, {"password", crypto::md5Hex(password)}}, token));
}

// Needs both the "sk" header and a body that is one JSON string; otherwise, or when decryption
// yields nothing, the result is a discarded value, on which value() throws.
json decrypted(const Answer& answer) {
    const std::string sk = answer.header("sk");
    if (sk.empty() || !answer.value.is_string()) {
        return json(json::value_t::discarded);
    }
    const kit::Value value = pellak::ReplyDecryption::decryptReply(sk, answer.value.get<std::string>());
    if (value.isNone()) {
        return json(json::value_t::discarded);
    }
    return json::parse(kit::json::write(value).value_or(""), nullptr, false);
}

} // namespace standin::testing
