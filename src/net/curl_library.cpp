/*
 * Opens libcurl at run time and fills a table of function pointers, through which its functions
 * are then called. The first get() runs load(), and its outcome stays for the life of the process:
 * a failure is remembered as nullptr and not tried again.
 */
#include "net/curl_library.h"

#include <dlfcn.h>

namespace quillmere {
namespace {

// The soname the program is built against; it has not changed since libcurl 7.16.
constexpr const char* CURL_SONAME = "libcurl.so.4";

// dlsym gives an untyped address, so the cast takes its signature from the pointer passed in,
// which is declared from libcurl's own prototype.
template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace

// The static's initialiser runs once even when several threads arrive together; the others wait
// for it to finish.
const CurlLibrary* CurlLibrary::get() {
    // Loaded once; never unloaded, as libcurl's TLS back end keeps state until the process ends.
    static const CurlLibrary* const loaded = [] {
        auto* library = new CurlLibrary;
        if (!library->load()) {
            delete library;
            return static_cast<CurlLibrary*>(nullptr);
        }
        return library;
    }();
    return loaded;
}

bool CurlLibrary::load() {
    // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a request, and
    // RTLD_LOCAL keeps libcurl's names out of later symbol lookups.
    void* library = dlopen(CURL_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return false;
    }
    decltype(&curl_global_init) global_init = nullptr;
    const bool complete = resolve(library, "curl_global_init", global_init) &&
                          resolve(library, "curl_easy_init", easy_init) &&
                          resolve(library, "curl_easy_cleanup", easy_cleanup) &&
                          resolve(library, "curl_easy_setopt", easy_setopt) &&
                          resolve(library, "curl_easy_perform", easy_perform) &&
                          resolve(library, "curl_easy_getinfo", easy_getinfo) &&
                          resolve(library, "curl_slist_append", slist_append) &&
                          resolve(library, "curl_slist_free_all", slist_free_all) &&
                          resolve(library, "curl_url", url) &&
                          resolve(library, "curl_url_set", url_set) &&
                          resolve(library, "curl_url_get", url_get) &&
                          resolve(library, "curl_url_cleanup", url_cleanup) &&
                          resolve(library, "curl_free", free_string);
    // The global set-up has to come before the first easy handle, and is run only when the table
    // is complete.
    return complete && global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

}  // namespace quillmere
