#pragma once

#include "instance/claim_lock.h"
#include "instance/instance_names.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>

#include <chrono>
#include <optional>

namespace quillmere {

class HandoverServer;

// One running copy per settings file. The first start holds a lock file for as long as it runs
// and listens on a local socket beside it; a later start on the same file sends its activation
// token there and ends. The lock is the kernel's (see ClaimLock), so one whose holder has died
// is free at once, whatever its file says. No widgets.
class SingleInstance : public QObject {
    Q_OBJECT
  public:
    enum class Claim {
        // This process holds the lock; hand-overs arrive as activation_requested().
        first,
        // The running copy has taken the hand-over; this start should end.
        handed_over,
        // Another copy holds the lock but did not take the hand-over: failure() says why.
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

    // From now on no start is answered, so that one made while this copy ends is not handed
    // to a window that is going away: it waits for release() and then runs on its own.
    void stop_answering();
    // Stops answering as soon as `window` is asked to close.
    void stop_answering_when_closing(QObject* window);
    // Gives up the claim; the next start becomes the first.
    void release();

  signals:
    // Another start on the same settings file wants the window; `token` is its launcher's
    // activation token or startup id, empty when it had none. Arrives on this object's thread
    // once its event loop runs; the start that asked has been answered already.
    void activation_requested(const QByteArray& token);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void connectNotify(const QMetaMethod& signal) override;

  private:
    enum class Answer { taken, refused, late, nobody };

    void listen();
    void deliver(const QByteArray& token);
    Answer hand_over(const QByteArray& activation_token, std::chrono::milliseconds bound);
    // What the holder's answer makes of this start; failure() says why it does not run.
    Claim answered(Answer answer, std::chrono::milliseconds bound);

    InstanceNames names_;
    QString runtime_folder_;
    ClaimLock lock_;
    QThread server_thread_;
    HandoverServer* server_ = nullptr;
    bool answering_ = false;
    // A request that came before anyone listened for it.
    std::optional<QByteArray> held_request_;
    QString failure_;
};

}  // namespace quillmere
