#pragma once

#include <QString>

namespace quillmere::testing {

// A dbus-daemon configuration for a session bus that offers only what is started on it: nothing
// is activated on demand. `%1` is the socket's path.
inline constexpr const char* SERVICELESS_BUS_CONFIG =
    "<busconfig>\n"
    "  <type>session</type>\n"
    "  <listen>unix:path=%1</listen>\n"
    "  <auth>EXTERNAL</auth>\n"
    "  <policy context=\"default\">\n"
    "    <allow send_destination=\"*\"/>\n"
    "    <allow receive_sender=\"*\"/>\n"
    "    <allow own=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";

// Starts a bus daemon on that configuration with its socket in `folder` and returns the bus's
// address, empty when it did not start. The daemon lives as long as this process, which the
// kernel ends it with: Qt's connections to the bus outlast every test function.
QString start_serviceless_bus(const QString& folder);

}  // namespace quillmere::testing
