#pragma once

#include <QImage>
#include <QString>

namespace quillmere {

// The tray's picture of the meter: a ring filled clockwise from the top to the usage percent in
// the colour of its zone, on the window's background, with the whole percent inside from 24 px
// up; smaller icons show the ring alone.
QImage tray_icon_image(double percent, int size);

// The number inside the ring: the whole percent, rounded down.
QString ring_number(double percent);

}  // namespace quillmere
