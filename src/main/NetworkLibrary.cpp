/*
 * Gives the linker libcurl's functions without libcurl: the extern "C" definitions carry the names
 * and signatures of curl.h, so callers include curl.h and call as usual. Each definition goes
 * through library(), which fills one table of function pointers on the first call from whichever
 * thread comes first, then calls the matching pointer with the same arguments. The three
 * variable-argument functions first take their argument out, the two option setters through
 * setOption, because an argument list cannot be handed on as it stands. Results and error codes
 * come back unchanged.
 */
#include "main/NetworkLibrary.h"

#include "OnDemandLibrary.h"

#include <curl/curl.h>

#include <cstdarg>
#include <mutex>
#include <thread>

namespace {

// The library's name as the dynamic loader knows it (its ABI's major version).
constexpr const char* kNetworkLibraryFile = "libcurl.so.4";

// Any function pointer: options of the function kind travel through the variable arguments as
// one of these.
using AnyFunction = void (*)();

// One pointer for each function defined below, named without its curl_ prefix. The types are
// written out by hand and must match curl.h, since resolve casts whatever it finds to them.
struct NetworkLibrary {
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM*);
    CURLMcode (*multi_setopt)(CURLM*, CURLMoption, ...);
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd*, unsigned int, int, int*);
    CURLMcode (*multi_wakeup)(CURLM*);
    CURLMcode (*multi_socket_action)(CURLM*, curl_socket_t, int, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    struct curl_slist* (*slist_append)(struct curl_slist*, const char*);
    void (*slist_free_all)(struct curl_slist*);
    void (*free)(void*);
    CURLU* (*url)();
    CURLU* (*url_dup)(CURLU*);
    void (*url_cleanup)(CURLU*);
    CURLUcode (*url_get)(CURLU*, CURLUPart, char**, unsigned int);
    CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned int);
};

// Written by open alone, under openedOnce; everything else reads it through library(), because
// before that its pointers are null.
NetworkLibrary opened;
std::once_flag openedOnce;

// Opened for the process's life; the app cannot work without it.
pellak::OnDemandLibrary network(kNetworkLibraryFile);

// Function is deduced from the table's field, so the cast follows the field's type. The name is
// plain text: the compiler cannot tell when it belongs to another field.
template <class Function> void resolve(const char* name, Function& function) {
    function = reinterpret_cast<Function>(network.function(name));
}

// A further libcurl function needs three additions that agree: a field in the table, a line here
// and a definition in the extern "C" block. Without the line here its pointer stays null and the
// first call through it crashes.
void open() {
    NetworkLibrary& l = opened;
    resolve("curl_global_init", l.global_init);
    resolve("curl_easy_init", l.easy_init);
    resolve("curl_easy_cleanup", l.easy_cleanup);
    resolve("curl_easy_setopt", l.easy_setopt);
    resolve("curl_easy_getinfo", l.easy_getinfo);
    resolve("curl_multi_init", l.multi_init);
    resolve("curl_multi_cleanup", l.multi_cleanup);
    resolve("curl_multi_setopt", l.multi_setopt);
    resolve("curl_multi_add_handle", l.multi_add_handle);
    resolve("curl_multi_remove_handle", l.multi_remove_handle);
    resolve("curl_multi_perform", l.multi_perform);
    resolve("curl_multi_poll", l.multi_poll);
    resolve("curl_multi_wakeup", l.multi_wakeup);
    resolve("curl_multi_socket_action", l.multi_socket_action);
    resolve("curl_multi_info_read", l.multi_info_read);
    resolve("curl_slist_append", l.slist_append);
    resolve("curl_slist_free_all", l.slist_free_all);
    resolve("curl_free", l.free);
    resolve("curl_url", l.url);
    resolve("curl_url_dup", l.url_dup);
    resolve("curl_url_cleanup", l.url_cleanup);
    resolve("curl_url_get", l.url_get);
    resolve("curl_url_set", l.url_set);
}

// call_once holds back other threads until open has returned, so a caller sees the table
// completely filled.
const NetworkLibrary& library() {
    std::call_once(openedOnce, open);
    return opened;
}

// The library reads an option's argument by the range its number lies in (curl.h's
// CURLOPTTYPE_*), the same for the transfer's and the multi handle's options: it is passed on as
// that type.
template <class Handle, class Option, class Code>
Code setOption(Code (*set)(Handle*, Option, ...), Handle* handle, Option option, va_list arguments) {
    // A number is its range's start plus the option's own: CURLOPT_TIMEOUT is 13 and goes as a
    // long, CURLOPT_URL is 10002 and goes as a pointer, CURLOPT_WRITEFUNCTION is 20011 and goes as
    // a function. The tests run upwards, so each needs just its range's upper end.
    const long number = static_cast<long>(option);
    // va_arg has to name the type the caller passed, so these options want a long: write 1L, as a
    // plain 1 is an int.
    if (number < CURLOPTTYPE_OBJECTPOINT) {
        return set(handle, option, va_arg(arguments, long));
    }
    if (number < CURLOPTTYPE_FUNCTIONPOINT) {
        return set(handle, option, va_arg(arguments, void*));
    }
    if (number < CURLOPTTYPE_OFF_T) {
        return set(handle, option, va_arg(arguments, AnyFunction));
    }
    if (number < CURLOPTTYPE_BLOB) {
        return set(handle, option, va_arg(arguments, curl_off_t));
    }
    return set(handle, option, va_arg(arguments, void*));
}

} // namespace

namespace pellak {

// The thread is detached, as nobody needs its result: what it leaves behind is the filled table.
void openNetworkLibraryInBackground() {
    std::thread([] { library(); }).detach();
}

} // namespace pellak

// The library's functions the kit calls, each handing the call on. Their declarations in curl.h
// name the last fixed argument of the variable ones by an enumeration, which the compiler warns
// about in va_start; the library's own definitions read them the same way.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wvarargs"
extern "C" {

CURLcode curl_global_init(long flags) {
    return library().global_init(flags);
}

CURL* curl_easy_init() {
    return library().easy_init();
}

void curl_easy_cleanup(CURL* handle) {
    library().easy_cleanup(handle);
}

CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    va_list arguments;
    va_start(arguments, option);
    const CURLcode code = setOption(library().easy_setopt, handle, option, arguments);
    va_end(arguments);
    return code;
}

// Every kind of information is written through a pointer.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    va_list arguments;
    va_start(arguments, info);
    void* into = va_arg(arguments, void*);
    va_end(arguments);
    return library().easy_getinfo(handle, info, into);
}

CURLM* curl_multi_init() {
    return library().multi_init();
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
    return library().multi_cleanup(multi);
}

// The multi handle's options decode alike: CURLMOPT_MAXCONNECTS is 6, a long, and
// CURLMOPT_TIMERFUNCTION is 20004, a function.
CURLMcode curl_multi_setopt(CURLM* multi, CURLMoption option, ...) {
    va_list arguments;
    va_start(arguments, option);
    const CURLMcode code = setOption(library().multi_setopt, multi, option, arguments);
    va_end(arguments);
    return code;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) {
    return library().multi_add_handle(multi, handle);
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) {
    return library().multi_remove_handle(multi, handle);
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    return library().multi_perform(multi, running);
}

CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd* extra, unsigned int count, int timeoutMs,
                          int* ready) {
    return library().multi_poll(multi, extra, count, timeoutMs, ready);
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
    return library().multi_wakeup(multi);
}

CURLMcode curl_multi_socket_action(CURLM* multi, curl_socket_t socket, int events, int* running) {
    return library().multi_socket_action(multi, socket, events, running);
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
    return library().multi_info_read(multi, left);
}

struct curl_slist* curl_slist_append(struct curl_slist* list, const char* text) {
    return library().slist_append(list, text);
}

void curl_slist_free_all(struct curl_slist* list) {
    library().slist_free_all(list);
}

// Text answered by curl_url_get is allocated by libcurl, so it is released here, by the same
// library.
void curl_free(void* memory) {
    library().free(memory);
}

CURLU* curl_url() {
    return library().url();
}

CURLU* curl_url_dup(CURLU* url) {
    return library().url_dup(url);
}

void curl_url_cleanup(CURLU* url) {
    library().url_cleanup(url);
}

CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** text, unsigned int flags) {
    return library().url_get(url, part, text, flags);
}

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* text, unsigned int flags) {
    return library().url_set(url, part, text, flags);
}

} // extern "C"
#pragma GCC diagnostic pop
