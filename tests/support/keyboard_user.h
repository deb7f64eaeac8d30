#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// Keys pressed on a private X server as a user presses them (xdotool's XTest input), into the
// window given the keyboard focus; no window manager runs there to give it.
class KeyboardUser {
  public:
    explicit KeyboardUser(QString display) : display_(std::move(display)) {}

    static bool available() {
        return !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
    }

    bool focus(unsigned window) const {
        return run(
            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
    }
    // Key names as xdotool reads them: "Tab", "space", "shift+Tab", "KP_Home".
    bool press(const QString& key) const { return run({QStringLiteral("key"), key}); }
    bool hold(const QString& key, bool down) const {
        return run({down ? QStringLiteral("keydown") : QStringLiteral("keyup"), key});
    }
    bool type(const QString& text) const {
        return run(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("120"), text});
    }

  private:
    bool run(const QStringList& arguments) const {
        QProcess xdotool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display_);
        xdotool.setProcessEnvironment(environment);
        xdotool.start(QStringLiteral("xdotool"), arguments);
        return xdotool.waitForFinished(10000) && xdotool.exitStatus() == QProcess::NormalExit &&
               xdotool.exitCode() == 0;
    }

    QString display_;
};
