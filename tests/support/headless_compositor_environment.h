#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace quillmere::testing {

// What a wlroots compositor such as sway needs to run headless, without input devices and drawn
// in software, with this home and runtime folder; nothing of the test's own environment but
// PATH.
inline QProcessEnvironment headless_compositor_environment(const QString& home,
                                                           const QString& runtime) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    return environment;
}

}  // namespace quillmere::testing
