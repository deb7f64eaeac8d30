#pragma once

#include <string>

// What libcurl itself costs for one refresh: the token check and the balance read on one easy
// handle, each answered 200 and the balance with a body. The floor window's refreshes and the
// refresh benchmark's plain side both make it.
bool plain_curl_refresh(const std::string& base_url, const std::string& ca_file);
