/*
 * Runs two GETs in turn on one easy handle, which lets libcurl keep the first one's connection for
 * the second. Options set once hold for both; only the URL changes between them.
 */
#include "plain_curl_refresh.h"

#include <curl/curl.h>

namespace {

// libcurl may deliver a body in several pieces, so each is appended; returning any other length
// would abort the transfer.
size_t keep_body(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

bool answered(CURL* handle) {
    long status = 0;
    return curl_easy_perform(handle) == CURLE_OK &&
           curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
}

}  // namespace

bool plain_curl_refresh(const std::string& base_url, const std::string& ca_file) {
    CURL* handle = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Authorization: Bearer sk-bench-token");
    headers = curl_slist_append(headers, "Accept: application/json");
    std::string body;
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_CAINFO, ca_file.c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, keep_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(handle, CURLOPT_URL, (base_url + "/v1/models").c_str());
    bool ok = answered(handle);
    // Drops the first reply's bytes, so that the emptiness test below sees the balance body alone.
    body.clear();
    curl_easy_setopt(handle, CURLOPT_URL, (base_url + "/user/balance").c_str());
    ok = ok && answered(handle) && !body.empty();
    curl_easy_cleanup(handle);
    curl_slist_free_all(headers);
    return ok;
}
