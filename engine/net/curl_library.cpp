/*
 * Loads libcurl at run time and fills a table of function pointers from it. The first get() runs
 * open(), which tries the sonames in order and then has find() look up one symbol after another.
 * The outcome, good or bad, stays in a static that later calls only read.
 */
#include "engine/net/curl_library.h"

#include <dlfcn.h>

namespace eng {

namespace {

// The soname the build's libcurl has (libcurl4 and its OpenSSL, GnuTLS and NSS flavours).
constexpr const char* kLibraryNames[] = {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl-nss.so.4"};

struct Opened {
    CurlLibrary library;
    bool ok = false;
    std::string error;
};

// Function is deduced from the table's field, so the cast gives the type declared there; dlsym
// checks no types, so name and field must be matched by hand.
template <class Function>
bool find(void* handle, const char* name, Function& out, std::string& error) {
    out = reinterpret_cast<Function>(dlsym(handle, name));
    if (!out) error = std::string("libcurl has no ") + name;
    return out != nullptr;
}

Opened open() {
    Opened opened;
    void* handle = nullptr;
    // The first name that loads wins. RTLD_NOW makes an unresolved function symbol fail here
    // instead of in a later call.
    for (const char* name : kLibraryNames)
        if ((handle = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
    if (!handle) {
        const char* why = dlerror();
        opened.error = std::string("cannot open libcurl: ") + (why ? why : "not found");
        return opened;
    }
    // Never closed: libcurl keeps threads and handlers of its own until the process ends.
    CurlLibrary& l = opened.library;
    std::string& e = opened.error;
    // && stops at the first missing symbol, so the error names that one and the fields after it
    // stay null.
    opened.ok = find(handle, "curl_global_init", l.global_init, e) &&
                find(handle, "curl_global_cleanup", l.global_cleanup, e) &&
                find(handle, "curl_version_info", l.version_info, e) &&
                find(handle, "curl_easy_init", l.easy_init, e) &&
                find(handle, "curl_easy_cleanup", l.easy_cleanup, e) &&
                find(handle, "curl_easy_getinfo", l.easy_getinfo, e) &&
                find(handle, "curl_easy_strerror", l.easy_strerror, e) &&
                find(handle, "curl_easy_setopt", l.easy_setopt, e) &&
                find(handle, "curl_multi_init", l.multi_init, e) &&
                find(handle, "curl_multi_cleanup", l.multi_cleanup, e) &&
                find(handle, "curl_multi_add_handle", l.multi_add_handle, e) &&
                find(handle, "curl_multi_remove_handle", l.multi_remove_handle, e) &&
                find(handle, "curl_multi_perform", l.multi_perform, e) &&
                find(handle, "curl_multi_poll", l.multi_poll, e) &&
                find(handle, "curl_multi_wakeup", l.multi_wakeup, e) &&
                find(handle, "curl_multi_info_read", l.multi_info_read, e);
    return opened;
}

}  // namespace

const CurlLibrary* CurlLibrary::get(std::string* error) {
    // A failure is kept as well: no later call tries dlopen again.
    static const Opened opened = open();
    if (!opened.ok && error) *error = opened.error;
    return opened.ok ? &opened.library : nullptr;
}

}  // namespace eng
