#pragma once
// A plain HTTP client for the stand-in's own tests: sends fields as a query (GET), a form (POST)
// or a multipart body to one server family, with or without a token, and reads the reply's JSON
// (decrypting the "sk" road when asked).

#include "standin/src/StandIn.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace standin::testing {

using json = nlohmann::json;
using Fields = std::vector<std::pair<std::string, std::string>>;

struct Answer {
    int status = 0;
    std::map<std::string, std::string> headers;
    std::string body;
    json value; // the body as JSON (discarded when it is not)

    std::string header(const std::string& name) const;
};

class Client {
public:
    explicit Client(const StandIn& standIn) : standIn_(standIn) {}

    Answer get(Family family, const std::string& pathAndQuery, const Fields& fields = {},
               const std::string& token = "") const;
    Answer post(Family family, const std::string& pathAndQuery, const Fields& fields = {},
                const std::string& token = "") const;
    struct Part {
        std::string name;
        std::string content;
        std::string fileName = {};
        std::string contentType = {};
    };
    Answer multipart(Family family, const std::string& path, const std::vector<Part>& parts,
                     const std::string& token = "") const;

    // Route API helpers: "index.php?r=<route>".
    Answer route(const std::string& route, const Fields& fields = {}, const std::string& token = "") const {
        return post(Family::Route, "/index.php?r=" + route, fields, token);
    }
    Answer rest(const std::string& path, const Fields& fields = {}, const std::string& token = "") const {
        return post(Family::Rest, "/pellak/" + path, fields, token);
    }
    // The two-step handshake; "" when it fails.
    std::string token() const;
    // A login of a seeded user (password as typed); the reply decrypted.
    json login(const std::string& account, const std::string& password, const std::string& token) const;

private:
    const StandIn& standIn_;
};

// The body of an "sk" reply decrypted the way the app does it; discarded when it cannot be.
json decrypted(const Answer& answer);

} // namespace standin::testing
