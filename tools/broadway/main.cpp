// pellak-broadway-proxy: the loopback door to the window that GTK's Broadway daemon serves on a
// Unix socket (see BroadwayProxy.h). It makes its own secret, listens on a free loopback port (or
// --port N), and writes the address to open, secret included, to the file --address-out names
// (readable by the user alone), then serves until it is stopped.
//
//   pellak-broadway-proxy --upstream SOCKET --address-out FILE [--port N]

#include "BroadwayProxy.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: pellak-broadway-proxy --upstream SOCKET --address-out FILE [--port N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    broadway::Proxy::Options options;
    std::string addressOut;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return usage();
        }
        const std::string value = argv[++i];
        if (arg == "--upstream") {
            options.upstream = value;
        } else if (arg == "--address-out") {
            addressOut = value;
        } else if (arg == "--port") {
            char* end = nullptr;
            const long port = std::strtol(value.c_str(), &end, 10);
            if (!end || *end != '\0' || port < 0 || port > 65535) {
                return usage();
            }
            options.port = static_cast<int>(port);
        } else {
            return usage();
        }
    }
    if (options.upstream.empty() || addressOut.empty()) {
        return usage();
    }
    options.secret = broadway::makeSecret();
    if (options.secret.empty()) {
        std::fprintf(stderr, "pellak-broadway-proxy: the system gave no random bytes for the secret\n");
        return 1;
    }
    broadway::Proxy proxy(options);
    std::string error;
    if (!proxy.listen(&error)) {
        std::fprintf(stderr, "pellak-broadway-proxy: cannot listen: %s\n", error.c_str());
        return 1;
    }
    // Written whole, then renamed into place: whoever waits for the file reads all of it.
    const std::string partial = addressOut + ".partial";
    const mode_t before = umask(077);
    {
        std::ofstream out(partial, std::ios::trunc);
        out << proxy.address() << "\n";
        if (!out.flush()) {
            umask(before);
            std::fprintf(stderr, "pellak-broadway-proxy: cannot write %s\n", partial.c_str());
            return 1;
        }
    }
    umask(before);
    if (std::rename(partial.c_str(), addressOut.c_str()) != 0) {
        std::fprintf(stderr, "pellak-broadway-proxy: cannot write %s: %s\n", addressOut.c_str(),
                     std::strerror(errno));
        return 1;
    }
    proxy.serve();
    return 0;
}
