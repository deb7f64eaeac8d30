#pragma once

#include "support/private_x_server.h"
#include "support/serviceless_bus.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QtGlobal>

#include <cstdio>

namespace quillmere::testing {

// A private X server and a private session bus with nothing on it, for a test program's main()
// to start before its application connects to either. Link qm_private_x_server and
// qm_test_support.
struct PrivateDesktop {
    // Starts both and points this process's display, session bus and Qt platform at them; false,
    // with a word on the error output, when they cannot be had.
    bool enter() {
        if (!x_server.start() || !bus_folder.isValid()) {
            std::fprintf(stderr, "no private X server (is Xvfb installed?)\n");
            return false;
        }
        bus_address = start_serviceless_bus(bus_folder.path());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus_address.toUtf8());
        qputenv("DISPLAY", x_server.display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }

    PrivateXServer x_server;
    QTemporaryDir bus_folder;
    QString bus_address;
};

// The main() of a QtTest program `Test` on a private desktop: `prepare` sees the desktop before the
// application connects to it.
template <class Test, class Prepare>
int run_on_private_desktop(int argc, char** argv, Prepare prepare) {
    PrivateDesktop desktop;
    if (!desktop.enter()) {
        return 1;
    }
    prepare(desktop);
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace quillmere::testing
