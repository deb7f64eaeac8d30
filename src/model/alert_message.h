#pragma once

#include <string>

namespace quillmere {

// The budget alert's wording, shared by the dashboard's banner and the desktop notification.
struct AlertMessage {
    std::string title;  // the banner's headline
    std::string text;   // the line under it
};

// The wording for a usage percent; it does not depend on the threshold.
AlertMessage alert_message(double percent);

}  // namespace quillmere
