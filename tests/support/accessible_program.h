#pragma once

#include "net/local_certificate_authority.h"
#include "net/loopback_http_server.h"
#include "support/accessibility_bus.h"
#include "support/private_x_server.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <fstream>
#include <string>

// The program as a user starts it, under a private X server and with its accessibility on a
// private bus, configured with an account whose DeepSeek calls go to a loopback server of the
// test's own; started through `helper` (claimed_window_helper: the token is kept in memory).
class AccessibleProgram {
  public:
    AccessibleProgram(AccessibilityBus& bus, const PrivateXServer& x_server)
        : bus_(bus), x_server_(x_server) {}
    ~AccessibleProgram() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }

    // The balance the loopback server answers from now on, such as "12.50".
    void answer_balance(const std::string& balance) {
        api_.answer("/v1/models",
                    quillmere::testing::CannedReply(200, R"({"object":"list","data":[]})"));
        api_.answer("/user/balance",
                    quillmere::testing::CannedReply(
                        200, R"({"is_available":true,"balance_infos":[{"currency":"USD",)"
                             R"("total_balance":")" +
                                 balance + R"("}]})"));
    }

    // Starts the helper on a settings file with these contents.
    bool start(const QString& helper, const std::string& settings) {
        if (!folder_.isValid()) {
            return false;
        }
        const QString ca = folder_.filePath(QStringLiteral("ca.pem"));
        std::ofstream(ca.toStdString()) << ca_.certificate_pem();
        std::ofstream(folder_.filePath(QStringLiteral("deepseek_settings.json")).toStdString())
            << settings;
        QProcessEnvironment environment = bus_.environment(x_server_.display());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Qt's own switch, as a desktop with a screen reader sets it: the accessibility bridge
        // is on from the start.
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(helper, {folder_.path(), QString::fromStdString(api_.base_url()), ca});
        return process_.waitForStarted(10000);
    }

    QProcess& process() { return process_; }

  private:
    AccessibilityBus& bus_;
    const PrivateXServer& x_server_;
    QTemporaryDir folder_;
    quillmere::testing::LocalCertificateAuthority ca_{"Quillmere accessibility test CA"};
    quillmere::testing::LoopbackHttpServer api_{
        ca_.issue_server_identity("DNS:localhost,IP:127.0.0.1")};
    QProcess process_;
};
