#pragma once

#include "instance/instance_names.h"

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace quillmere {

// One running copy per settings file. The first start holds a lock file for as long as it runs
// and listens on a local socket beside it; a later start on the same file sends its activation
// token there and ends. A lock whose owner has died is taken over at once. No widgets.
class SingleInstance : public QObject {
    Q_OBJECT
  public:
    enum class Claim {
        // This process holds the lock; hand-overs arrive as activation_requested().
        first,
        // The running copy has taken the hand-over; this start should end.
        handed_over,
        // Another copy holds the lock but did not take the hand-over in time: failure() says why.
        unanswered,
        // No lock could be made (no usable runtime folder): run unguarded, failure() says why.
        unguarded,
    };

    SingleInstance(const QString& settings_file, const QString& runtime_folder,
                   QObject* parent = nullptr);
    ~SingleInstance() override;

    // Blocks for at most `bound` when another copy holds the lock.
    Claim claim(const QByteArray& activation_token, std::chrono::milliseconds bound);
    const QString& failure() const { return failure_; }
    const InstanceNames& names() const { return names_; }

  signals:
    // Another start on the same settings file wants the window; `token` is its launcher's
    // activation token or startup id, empty when it had none.
    void activation_requested(const QByteArray& token);

  private:
    void listen();
    void take_connection();
    void read_request(QLocalSocket* socket);
    bool hand_over(const QByteArray& activation_token, std::chrono::milliseconds bound);

    InstanceNames names_;
    QString runtime_folder_;
    QLockFile lock_;
    QLocalServer* server_ = nullptr;
    QString failure_;
};

}  // namespace quillmere
