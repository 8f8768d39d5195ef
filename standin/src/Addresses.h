#pragma once
// Where the stand-in's servers are, for replies that name them (download addresses, picture
// addresses, captcha pictures).

#include <string>

namespace standin {

struct Addresses {
    std::string route;   // "http://127.0.0.1:<port>/index.php?"
    std::string rest;    // "http://127.0.0.1:<port>/pellak/"
    std::string records; // "http://127.0.0.1:<port>/pellak/"
    std::string alternateRecords;
    std::string buy;
    std::string page;  // "http://127.0.0.1:<port>/"
    std::string image; // "http://127.0.0.1:<port>/"
    std::string upload;
    std::string weather; // "http://127.0.0.1:<port>"
    std::string lookup;
    std::string pagePackageVersion;
    std::string pagePackageSize;
};

} // namespace standin
