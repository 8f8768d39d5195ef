// bench_stack_anchor: the window of ListWindow.h showing Chinese text, as every screen of the app
// does (the title in the bold face, twelve rows in the regular one), in a program that first
// starts the libraries the app's launch and sign-in start, as far as the app uses them then: the
// network library (its global start, which reads the TLS library's configuration, and one
// request, whose connection is refused), the public-key step of the sign-in's reply (an RSA
// public operation with the app's bundled key, whose file is the argument), a SQLite database
// written and read, and ICU's Unicode text functions (no locale data). What the app's process
// holds beyond this program is the app's own: its code, views, pictures and the picture it keeps
// between frames.

#include "ListWindow.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool startNetwork() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        return false;
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        return false;
    }
    curl_easy_setopt(easy, CURLOPT_URL, "http://127.0.0.1:1/");
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 2000L);
    curl_easy_perform(easy); // refused: only the road there matters
    curl_easy_cleanup(easy);
    return true;
}

bool publicKeyStep(const char* keyFile) {
    FILE* file = std::fopen(keyFile, "r");
    if (!file) {
        return false;
    }
    EVP_PKEY* key = PEM_read_PUBKEY(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    if (!key) {
        return false;
    }
    bool done = false;
    if (EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr)) {
        std::vector<unsigned char> block(static_cast<std::size_t>(EVP_PKEY_get_size(key)), 0x01);
        block[0] = 0; // below the modulus
        std::vector<unsigned char> out(block.size());
        std::size_t length = out.size();
        done = EVP_PKEY_encrypt_init(context) == 1 &&
               EVP_PKEY_CTX_set_rsa_padding(context, RSA_NO_PADDING) == 1 &&
               EVP_PKEY_encrypt(context, out.data(), &length, block.data(), block.size()) == 1;
        EVP_PKEY_CTX_free(context);
    }
    EVP_PKEY_free(key);
    return done;
}

bool useDatabase() {
    sqlite3* db = nullptr;
    bool done = sqlite3_open(":memory:", &db) == SQLITE_OK &&
                sqlite3_exec(db,
                             "CREATE TABLE notice (id INTEGER PRIMARY KEY, title TEXT);"
                             "INSERT INTO notice (title) VALUES ('校园通知');"
                             "SELECT title FROM notice ORDER BY id;",
                             nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

bool useUnicodeText(const std::string& text) {
    UChar wide[64];
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(wide, 64, &length, text.c_str(), static_cast<int32_t>(text.size()), &status);
    return U_SUCCESS(status) && length > 0 && u_charType(wide[0]) == U_OTHER_LETTER;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PUBLIC-KEY.pem\n", argc > 0 ? argv[0] : "bench_stack_anchor");
        return 2;
    }
    const std::string row = "校园通知 活动报名 失物招领 消息中心";
    if (!startNetwork() || !publicKeyStep(argv[1]) || !useDatabase() || !useUnicodeText(row)) {
        std::fprintf(stderr, "anchor: the libraries did not start\n");
        return 1;
    }
    std::vector<std::string> rows;
    for (int i = 1; i <= 12; ++i) {
        rows.push_back("第" + std::to_string(i) + "行 " + row);
    }
    return pellak::bench::anchor::runListWindow("<b>我的课表</b>", /*titleMarkup*/ true, rows);
}
