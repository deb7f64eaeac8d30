#pragma once

#include <curl/curl.h>

namespace quillmere {

// libcurl, loaded and initialised on first use instead of with the program. It brings some
// thirty libraries of its own (TLS, Kerberos, LDAP, SSH, HTTP/2); loaded at exec they cost every
// start tens of milliseconds and several MiB before the first frame, even a start on the
// settings view that makes no request. The first refresh loads it on its worker thread instead.
// Thread-safe.
class CurlLibrary {
  public:
    // The library, ready for easy handles; nullptr when it can't be loaded or initialised.
    static const CurlLibrary* get();

    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_set) url_set = nullptr;
    decltype(&curl_url_get) url_get = nullptr;
    decltype(&curl_url_cleanup) url_cleanup = nullptr;
    decltype(&curl_free) free_string = nullptr;

  private:
    CurlLibrary() = default;
    bool load();
};

}  // namespace quillmere
