#pragma once

#include <QString>

namespace quillmere {

struct AlertMessage {
    QString title;  // the banner's headline
    QString text;   // the line under it
};

// The banner's wording for a usage percent; it does not depend on the threshold.
AlertMessage alert_message(double percent);

}  // namespace quillmere
