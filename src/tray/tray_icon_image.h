#pragma once

#include <QImage>

namespace quillmere {

// The tray's picture of the meter: a ring filled clockwise from the top to the usage percent in
// the colour of its zone, on the window's background, with the whole percent inside.
QImage tray_icon_image(double percent, int size);

}  // namespace quillmere
