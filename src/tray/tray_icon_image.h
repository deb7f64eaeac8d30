#pragma once

#include <QImage>
#include <QString>

namespace quillmere {

// Everything the tray's picture is drawn from: percents of the same look give the same pixels,
// so a picture need not be drawn and sent again for them.
struct TrayIconLook {
    bool verified = true;   // false: a dashed empty ring, no number: nothing is being watched
    bool available = true;  // false: the account cannot make calls, told in red
    bool arc = false;       // any usage at all
    int zone = 0;           // the arc's colour, when there is an arc
    int arc_span = 0;       // in Qt's sixteenths of a degree, clockwise
    int number = 0;         // the whole percent inside the ring
    bool operator==(const TrayIconLook&) const = default;
};

TrayIconLook tray_icon_look(double percent, bool verified = true, bool available = true);

// The tray's picture of the meter: a ring filled clockwise from the top to the usage percent in
// the colour of its zone, on the window's background, with the whole percent inside from 24 px
// up; smaller icons show the ring alone. Without a verified account the ring is dashed and
// empty, at every size. For an account that cannot make calls the unused part of the ring, the
// face and the number are drawn in the alert's reds.
QImage tray_icon_image(double percent, int size, bool verified = true, bool available = true);

// The number inside the ring: the whole percent, rounded down.
QString ring_number(double percent);

}  // namespace quillmere
