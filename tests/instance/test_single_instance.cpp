/*
 * Exercises how starts that share one settings file settle which of them runs. The first to claim
 * gets Claim::first, a later one hands its token to that copy over a local socket, and a start
 * that nobody serves ends as unanswered or unguarded with a failure text. init() gives each case a
 * fresh temporary folder holding the runtime folder for lock and socket. Where a running copy's
 * signal is watched, that copy lives on the test's own thread, so second starts, which block in
 * claim(), go through std::async while QTRY macros keep this thread's events moving. Holders that
 * stay silent or refuse are played by a bare QLockFile and QLocalServer at the paths from
 * instance_names().
 */
#include "instance/claim_folder.h"
#include "instance/handover_message.h"
#include "instance/single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

using namespace quillmere;
using namespace std::chrono_literals;

namespace {

// Long enough for a loaded machine; the cases that wait it out are the ones nobody answers.
constexpr auto ANSWER_BOUND = 5s;
constexpr auto SHORT_BOUND = 300ms;
// The account that stands for another user where the tests run as root.
constexpr uid_t NOBODY = 65534;

}  // namespace

// Qt Test finds the cases as private slots, runs init() before each of them and before each data
// row, and takes the rows from the slot of the same name that ends in _data.
class TestSingleInstance : public QObject {
    Q_OBJECT
  private slots:
    // Replacing dir_ deletes the previous case's folder, so no lock, socket or link left there can
    // reach the next case. The settings file is only named here, not created; what exists of its
    // path is the folder a.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        runtime_ = dir_->filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(runtime_));
        // The a/b/.. spelling can only be resolved on disk if a/b exists, and
        // different_files_claim_side_by_side() puts its second settings path in there.
        QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("a/b"))));
        file_ = dir_->filePath(QStringLiteral("a/deepseek_settings.json"));
    }

    void one_file_spelled_differently_meets_in_one_place_data() {
        QTest::addColumn<QString>("spelling");
        QTest::newRow("same") << QStringLiteral("a/deepseek_settings.json");
        QTest::newRow("dot dot") << QStringLiteral("a/b/../deepseek_settings.json");
        QTest::newRow("dot") << QStringLiteral("a/./deepseek_settings.json");
        QTest::newRow("symbolic link") << QStringLiteral("link/deepseek_settings.json");
    }
    void one_file_spelled_differently_meets_in_one_place() {
        QFETCH(QString, spelling);
        // Made for each row, though only the symbolic link row goes through it. The name cannot be
        // taken already, because init() has just made a new folder.
        QVERIFY(QFile::link(dir_->filePath(QStringLiteral("a")),
                            dir_->filePath(QStringLiteral("link"))));
        // Lock and socket must both agree between spellings: with two lock files both starts would
        // come first, and with two sockets the second start would knock where nobody listens.
        const InstanceNames names = instance_names(file_, runtime_);
        const InstanceNames other = instance_names(dir_->filePath(spelling), runtime_);
        QCOMPARE(other.lock_file, names.lock_file);
        QCOMPARE(other.server, names.server);
        // The slash belongs to the check: without it a path in a sibling folder such as run2 would
        // pass as lying inside run.
        QVERIFY(names.lock_file.startsWith(runtime_ + QLatin1Char('/')));
        QVERIFY(names.server.startsWith(runtime_ + QLatin1Char('/')));
        QVERIFY(names.lock_file != names.server);
    }

    // Both paths end in the same file name and differ only in their folder, so names made from the
    // file name alone would collide here.
    void different_files_claim_side_by_side() {
        const QString other = dir_->filePath(QStringLiteral("a/b/deepseek_settings.json"));
        QVERIFY(instance_names(other, runtime_).server != instance_names(file_, runtime_).server);
        SingleInstance first(file_, runtime_);
        SingleInstance second(other, runtime_);
        // Both copies are alive at once and share one runtime folder, so the second comes first as
        // well only if it meets neither the lock nor the socket of the other.
        QCOMPARE(first.claim({}, ANSWER_BOUND), SingleInstance::Claim::first);
        QCOMPARE(second.claim({}, ANSWER_BOUND), SingleInstance::Claim::first);
    }

    void a_second_start_hands_its_token_over_data() {
        QTest::addColumn<QByteArray>("token");
        // A start with no token is still a request: the signal must arrive once, carrying an empty
        // byte array.
        QTest::newRow("with token") << QByteArray("launcher-1_TIME42");
        QTest::newRow("without") << QByteArray();
    }
    void a_second_start_hands_its_token_over() {
        QFETCH(QByteArray, token);
        SingleInstance first(file_, runtime_);
        QCOMPARE(first.claim({}, ANSWER_BOUND), SingleInstance::Claim::first);
        QVERIFY2(first.failure().isEmpty(), qPrintable(first.failure()));

        QSignalSpy requests(&first, &SingleInstance::activation_requested);

        // The running copy answers from its event loop, so the second start runs beside it.
        auto second = std::async(std::launch::async, [this, token] {
            // Built on the thread that calls claim(), since a QObject belongs to the thread that
            // makes it.
            SingleInstance other(file_, runtime_);
            return other.claim(token, ANSWER_BOUND);
        });
        // Polls while running this thread's events, which a plain QCOMPARE would not do. Should
        // the check fail and return, the destructor of the std::async future still waits for the
        // second start, so that thread cannot outlive the members it reads.
        QTRY_COMPARE(requests.count(), 1);
        QCOMPARE(requests.at(0).at(0).toByteArray(), token);
        // Polled rather than fetched with get() straight away, because get() would block this
        // thread and stop its events until the second start had ended.
        QTRY_VERIFY(second.wait_for(0s) == std::future_status::ready);
        QCOMPARE(second.get(), SingleInstance::Claim::handed_over);
    }

    void the_hand_over_socket_is_the_users_alone() {
        SingleInstance first(file_, runtime_);
        QCOMPARE(first.claim({}, ANSWER_BOUND), SingleInstance::Claim::first);
        // The server name is a full path, so the socket can be looked up as a file.
        const QFileInfo socket(first.names().server);
        QVERIFY(socket.exists());
        // The mask leaves out the owner's bits: a mode of 0700 leaves nothing and passes, while
        // 0750 leaves ReadGroup and ExeGroup and fails.
        QCOMPARE(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                         QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
    }

    void a_released_claim_can_be_taken_again() {
        {
            // The end of this block destroys the first copy. The next start comes first only if
            // that destructor gives up the claim, as nothing here calls release().
            SingleInstance first(file_, runtime_);
            QCOMPARE(first.claim({}, ANSWER_BOUND), SingleInstance::Claim::first);
        }
        SingleInstance next(file_, runtime_);
        QCOMPARE(next.claim({}, ANSWER_BOUND), SingleInstance::Claim::first);
    }

    // A copy that died left its socket file behind: the next one listens there all the same.
    void a_left_over_socket_file_does_not_stop_listening() {
        const InstanceNames names = instance_names(file_, runtime_);
        // A plain file is enough for this: binding a Unix socket fails when its path exists,
        // whatever kind of file is there.
        QFile stale(names.server);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance first(file_, runtime_);
        QCOMPARE(first.claim({}, ANSWER_BOUND), SingleInstance::Claim::first);
        // The claim alone would not prove that the copy listens: one that cannot listen also gets
        // Claim::first, but with a failure text, as
        // a_folder_too_deep_for_the_socket_still_guards() shows.
        QVERIFY2(first.failure().isEmpty(), qPrintable(first.failure()));
    }

    void a_holder_that_does_not_answer_ends_the_wait_data() {
        QTest::addColumn<bool>("listening");
        QTest::newRow("accepts and never answers") << true;
        QTest::newRow("does not listen") << false;
    }
    void a_holder_that_does_not_answer_ends_the_wait() {
        QFETCH(bool, listening);
        const InstanceNames names = instance_names(file_, runtime_);
        QLockFile held(names.lock_file);
        // Zero switches off the age limit, so that for this object a lock never turns stale merely
        // by growing old.
        held.setStaleLockTime(0);
        QVERIFY(held.tryLock(0));
        QLocalServer silent;
        // Nothing takes the pending connection or reads from it, yet connecting succeeds, because
        // the system completes it as soon as the socket listens. That separates the two rows: one
        // start gets through and hears nothing, the other finds no socket at all.
        if (listening) {
            QVERIFY(silent.listen(names.server));
        }
        SingleInstance second(file_, runtime_);
        // Runs on the test's own thread, since no holder here needs events in order to answer.
        QCOMPARE(second.claim("token", SHORT_BOUND), SingleInstance::Claim::unanswered);
        QVERIFY(!second.failure().isEmpty());
        // Both rows end as unanswered, so only the text can tell a holder that is mute from one
        // that has no socket.
        QVERIFY2(second.failure().contains(listening ? QStringLiteral("did not answer")
                                                     : QStringLiteral("does not listen")),
                 qPrintable(second.failure()));
    }

    void a_stray_client_moves_nothing_data() {
        // The second row starts with a line that would be valid alone and must still count for
        // nothing because more follows it. The third never ends its line, so the copy has to give
        // up on it rather than gather bytes until a newline comes.
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("other verb") << QByteArray("quit\n");
        QTest::newRow("two requests") << QByteArray("activate\nactivate\n");
        QTest::newRow("endless line") << QByteArray(4096, 'a');
    }
    void a_stray_client_moves_nothing() {
        QFETCH(QByteArray, bytes);
        SingleInstance first(file_, runtime_);
        QCOMPARE(first.claim({}, ANSWER_BOUND), SingleInstance::Claim::first);
        QSignalSpy requests(&first, &SingleInstance::activation_requested);

        QLocalSocket stray;
        stray.connectToServer(first.names().server);
        QVERIFY(stray.waitForConnected(5000));
        stray.write(bytes);
        // The stray client never hangs up by itself, so reaching the unconnected state shows that
        // the running copy closed the connection.
        QTRY_COMPARE(stray.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(stray.readAll(), QByteArray());
        QCOMPARE(requests.count(), 0);

        // The running copy still takes a proper hand-over afterwards.
        auto second = std::async(std::launch::async, [this] {
            SingleInstance other(file_, runtime_);
            return other.claim({}, ANSWER_BOUND);
        });
        // The spy has been counting since before the stray client came, so exactly one also rules
        // out a late signal caused by the stray bytes.
        QTRY_COMPARE(requests.count(), 1);
        QTRY_VERIFY(second.wait_for(0s) == std::future_status::ready);
        QCOMPARE(second.get(), SingleInstance::Claim::handed_over);
    }

    // The window's thread may be held for many seconds (a verification, a slow credential
    // store): the hand-over is answered all the same, and reaches the window once it is free.
    void a_busy_window_thread_does_not_hold_the_hand_over() {
        SingleInstance first(file_, runtime_);
        QCOMPARE(first.claim({}, ANSWER_BOUND), SingleInstance::Claim::first);
        QSignalSpy requests(&first, &SingleInstance::activation_requested);

        // This thread runs no events until the second start has its answer.
        const SingleInstance::Claim second = std::async(std::launch::async, [this] {
                                                 SingleInstance other(file_, runtime_);
                                                 return other.claim("busy-1", ANSWER_BOUND);
                                             }).get();
        QCOMPARE(second, SingleInstance::Claim::handed_over);
        // Still zero although the hand-over has been answered: the signal reaches this thread only
        // when its events run, which the QTRY_COMPARE that follows makes happen.
        QCOMPARE(requests.count(), 0);
        QTRY_COMPARE(requests.count(), 1);
        QCOMPARE(requests.at(0).at(0).toByteArray(), QByteArray("busy-1"));
    }

    // A request that came before the window listened for it is kept for it.
    void a_request_waits_for_its_listener() {
        SingleInstance first(file_, runtime_);
        QCOMPARE(first.claim({}, ANSWER_BOUND), SingleInstance::Claim::first);
        QCOMPARE(claim_beside("early"), SingleInstance::Claim::handed_over);
        // Runs whatever is queued for this thread while nobody is connected to the signal. A
        // request emitted now would be lost, so the case passes only if the request is held back
        // until the spy connects.
        QCoreApplication::processEvents();
        QSignalSpy requests(&first, &SingleInstance::activation_requested);
        QTRY_COMPARE(requests.count(), 1);
        QCOMPARE(requests.at(0).at(0).toByteArray(), QByteArray("early"));
    }

    // A copy that is closing answers nobody; a start made then takes over once it is gone.
    void a_start_during_a_close_runs_once_the_copy_is_gone() {
        auto first = std::make_unique<SingleInstance>(file_, runtime_);
        QCOMPARE(first->claim({}, ANSWER_BOUND), SingleInstance::Claim::first);
        QSignalSpy requests(first.get(), &SingleInstance::activation_requested);
        // Any QObject can be watched, so a plain one plays the window in a program without a GUI.
        // sendEvent() delivers the close before it returns, so the copy has seen it by the time
        // the second start begins.
        QObject window;
        first->stop_answering_when_closing(&window);
        QEvent close(QEvent::Close);
        QCoreApplication::sendEvent(&window, &close);

        auto second = std::async(std::launch::async, [this] {
            SingleInstance other(file_, runtime_);
            // The failure text is returned along with the claim, because the object that holds it
            // ends with this thread's function.
            const SingleInstance::Claim claim = other.claim({}, ANSWER_BOUND);
            return std::make_pair(claim, other.failure());
        });
        // Still closing: the start keeps trying rather than ending.
        QVERIFY(second.wait_for(300ms) == std::future_status::timeout);
        // Called with an arrow, so this is the release() of SingleInstance and not that of the
        // unique_ptr. The claim is given up while the object and the spy on it live on, which lets
        // the signal count be checked at the end.
        first->release();
        const auto [claim, failure] = second.get();
        QVERIFY2(claim == SingleInstance::Claim::first, qPrintable(failure));
        QCoreApplication::processEvents();
        // The start made during the close must not show up as a request to the closing copy, even
        // after pending events have run.
        QCOMPARE(requests.count(), 0);
    }

    // A holder that answers but says no is told at once, not tried again until the bound.
    void a_refused_hand_over_is_not_tried_again() {
        const InstanceNames names = instance_names(file_, runtime_);
        // Holding the lock makes the start turn to the socket instead of coming first itself.
        QLockFile held(names.lock_file);
        held.setStaleLockTime(0);
        QVERIFY(held.tryLock(0));
        QLocalServer refusing;
        QVERIFY(refusing.listen(names.server));
        // The handler runs on this thread, where the server lives, and the count is read here too,
        // so a plain int will do.
        int connections = 0;
        connect(&refusing, &QLocalServer::newConnection, this, [&] {
            while (QLocalSocket* socket = refusing.nextPendingConnection()) {
                ++connections;
                // Any connection gets a refusal and is closed at once. A start that tried again
                // would connect a second time and raise the count to 2.
                socket->write("no\n");
                socket->flush();
                socket->disconnectFromServer();
            }
        });
        // On a thread of its own, because the refusing server needs this thread's events to accept
        // and answer; a direct call to claim() would hold them up.
        auto second = std::async(std::launch::async, [this] {
            SingleInstance other(file_, runtime_);
            const SingleInstance::Claim claim = other.claim({}, ANSWER_BOUND);
            return std::make_pair(claim, other.failure());
        });
        QTRY_VERIFY(second.wait_for(0s) == std::future_status::ready);
        const auto [claim, failure] = second.get();
        QCOMPARE(claim, SingleInstance::Claim::unanswered);
        QVERIFY2(failure.contains(QStringLiteral("refused")), qPrintable(failure));
        QCOMPARE(connections, 1);
    }

    // A lock file that names no running copy and that nobody answers for is taken over.
    void a_lock_naming_nobody_is_taken_over_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty") << QStringLiteral("empty");
        QTest::newRow("garbage") << QStringLiteral("garbage");
        QTest::newRow("dangling link") << QStringLiteral("dangling link");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("folder with files") << QStringLiteral("folder with files");
        QTest::newRow("another machine") << QStringLiteral("another machine");
        // The label is longer than the kind it passes on; make_stray_lock() compares the kind, so
        // the two are not interchangeable.
        QTest::newRow("a living process that holds nothing") << QStringLiteral("a living process");
        // Opening a pipe for reading blocks until somebody opens it for writing, so a start that
        // simply read the lock file would hang here.
        QTest::newRow("pipe") << QStringLiteral("pipe");
    }
    void a_lock_naming_nobody_is_taken_over() {
        QFETCH(QString, kind);
        const InstanceNames names = instance_names(file_, runtime_);
        make_stray_lock(kind, names.lock_file);
        SingleInstance start(file_, runtime_);
        QCOMPARE(start.claim({}, ANSWER_BOUND), SingleInstance::Claim::first);
        QVERIFY2(start.failure().isEmpty(), qPrintable(start.failure()));
        // Taking the lock over is not enough: the new first copy must also listen, so that the
        // next start reaches it.
        QCOMPARE(claim_beside("after"), SingleInstance::Claim::handed_over);
    }

    // Starts that race for one settings file, whatever stands in the lock's place: exactly one
    // runs, and every other hands over to it.
    void racing_starts_make_one_first_data() {
        QTest::addColumn<QString>("kind");
        // An empty kind leaves the lock's place free, as the test body then skips
        // make_stray_lock().
        QTest::newRow("no lock") << QString();
        QTest::newRow("empty") << QStringLiteral("empty");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("dangling link") << QStringLiteral("dangling link");
        QTest::newRow("a living process that holds nothing") << QStringLiteral("a living process");
    }
    void racing_starts_make_one_first() {
        QFETCH(QString, kind);
        if (!kind.isEmpty()) {
            make_stray_lock(kind, instance_names(file_, runtime_).lock_file);
        }
        constexpr int STARTS = 8;
        // Every start keeps its claim until all have theirs, so that none ends the first's.
        std::latch all_claimed(STARTS);
        // Holds the claims back until the last start has been launched; otherwise the early
        // threads could be done before the late ones exist, and nothing would race.
        std::latch go(1);
        std::vector<std::future<SingleInstance::Claim>> starts;
        starts.reserve(STARTS);
        for (int i = 0; i < STARTS; ++i) {
            // The async policy is essential. A deferred start would run only inside get(), and the
            // first one would then wait forever in all_claimed for seven others that had not
            // begun.
            starts.push_back(std::async(std::launch::async, [this, &all_claimed, &go] {
                SingleInstance start(file_, runtime_);
                go.wait();
                const SingleInstance::Claim claim = start.claim({}, ANSWER_BOUND);
                all_claimed.arrive_and_wait();
                return claim;
            }));
        }
        go.count_down();
        int first = 0;
        int handed_over = 0;
        for (auto& start : starts) {
            // Neither this thread nor that of the winning start runs an event loop here: one
            // blocks in get(), the other in the latch. The seven hand-overs have to be answered
            // all the same.
            const SingleInstance::Claim claim = start.get();
            first += claim == SingleInstance::Claim::first ? 1 : 0;
            handed_over += claim == SingleInstance::Claim::handed_over ? 1 : 0;
        }
        // One first and seven handed over make up all eight starts, so none can have ended as
        // unanswered or unguarded.
        QCOMPARE(first, 1);
        QCOMPARE(handed_over, STARTS - 1);
    }

    // A lock held by a living copy that does not listen is not taken, however it reads.
    void a_held_lock_is_never_taken_over() {
        const InstanceNames names = instance_names(file_, runtime_);
        QLockFile held(names.lock_file);
        held.setStaleLockTime(0);
        QVERIFY(held.tryLock(0));
        SingleInstance second(file_, runtime_);
        QCOMPARE(second.claim({}, SHORT_BOUND), SingleInstance::Claim::unanswered);
        QVERIFY2(second.failure().contains(QStringLiteral("does not listen")),
                 qPrintable(second.failure()));
        // isLocked() only tells what this object remembers. The file is therefore read again
        // below, to see that it still names this process and was not replaced behind the holder's
        // back.
        QVERIFY(held.isLocked());
        qint64 pid = 0;
        QVERIFY(held.getLockInfo(&pid, nullptr, nullptr));
        QCOMPARE(pid, QCoreApplication::applicationPid());
    }

    // The claims' folder comes from the user id alone, and only a folder of the user's own
    // serves: the session's runtime folder, else one in the home folder's cache folder, made
    // private.
    void the_claim_folder_is_the_users_own_data() {
        // An empty session means that the folder is not created, home names the layout the test
        // body builds, and chosen says which of the two places must win, with an empty text for
        // neither.
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("home");
        QTest::addColumn<bool>("root_only");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("session folder") << "private"
                                        << "empty" << false << "session";
        QTest::newRow("no session folder: made in the home") << ""
                                                             << "empty" << false << "home";
        // A session folder that others can enter is passed over, and the search goes on in the
        // home folder.
        QTest::newRow("open session folder") << "open"
                                             << "empty" << false << "home";
        QTest::newRow("cache folder linked to one of the user's")
            << ""
            << "cache linked" << false << "home";
        QTest::newRow("claims made before") << ""
                                            << "claims made" << false << "home";
        // From here on the place in the home folder is unfit, and with no session folder to use
        // either, the result must be empty rather than a folder that others can reach.
        QTest::newRow("cache folder open to others") << ""
                                                     << "cache open" << false << "";
        QTest::newRow("claims folder open to others") << ""
                                                      << "claims open" << false << "";
        // A link in the place of the claims folder rules it out, even though it leads to a private
        // folder of the user's own, whereas a linked cache folder is followed.
        QTest::newRow("claims folder is a link") << ""
                                                 << "claims linked" << false << "";
        QTest::newRow("cache folder of another user") << ""
                                                      << "cache theirs" << true << "";
        QTest::newRow("home of another user") << ""
                                              << "home theirs" << true << "";
        QTest::newRow("no home") << ""
                                 << "missing" << false << "";
    }
    void the_claim_folder_is_the_users_own() {
        QFETCH(QString, session);
        QFETCH(QString, home);
        QFETCH(bool, root_only);
        QFETCH(QString, chosen);
        // Giving a folder to another account with chown() needs root, so elsewhere these rows are
        // skipped and not failed.
        if (root_only && ::geteuid() != 0) {
            QSKIP("only root can make a folder of another user's");
        }
        const QString session_folder = dir_->filePath(QStringLiteral("session"));
        if (!session.isEmpty()) {
            QVERIFY(QDir().mkpath(session_folder));
            // The mode is set explicitly because mkpath() creates folders subject to the process's
            // umask. With an empty session the folder is never made, yet its path is still passed,
            // so claim_folder() then meets a path that does not exist.
            QCOMPARE(::chmod(QFile::encodeName(session_folder).constData(),
                             session == QLatin1String("open") ? 0755 : 0700),
                     0);
        }
        const QString home_folder = dir_->filePath(QStringLiteral("home"));
        const QString cache = home_folder + QStringLiteral("/.cache");
        const QString claims = cache + QStringLiteral("/Quillmere/claims");
        const QString elsewhere = dir_->filePath(QStringLiteral("elsewhere"));
        if (home != QLatin1String("missing")) {
            QVERIFY(QDir().mkpath(home_folder));
        }
        if (home == QLatin1String("cache linked")) {
            QVERIFY(QDir().mkpath(elsewhere));
            QVERIFY(QFile::link(elsewhere, cache));
        } else if (home == QLatin1String("claims made")) {
            // mkpath() also makes .cache and Quillmere on the way, with default modes; only the
            // last folder gets 0700.
            QVERIFY(QDir().mkpath(claims));
            QCOMPARE(::chmod(QFile::encodeName(claims).constData(), 0700), 0);
        } else if (home == QLatin1String("cache open")) {
            QVERIFY(QDir().mkpath(cache));
            QCOMPARE(::chmod(QFile::encodeName(cache).constData(), 0777), 0);
        } else if (home == QLatin1String("claims open")) {
            QVERIFY(QDir().mkpath(claims));
            // The modes differ on purpose: 0755, which merely lets others look in, already rules
            // out the claims folder, while the cache folder is tested with 0777, where others can
            // write.
            QCOMPARE(::chmod(QFile::encodeName(claims).constData(), 0755), 0);
        } else if (home == QLatin1String("claims linked")) {
            QVERIFY(QDir().mkpath(cache + QStringLiteral("/Quillmere")));
            QVERIFY(QDir().mkpath(elsewhere));
            QCOMPARE(::chmod(QFile::encodeName(elsewhere).constData(), 0700), 0);
            QVERIFY(QFile::link(elsewhere, claims));
        } else if (home == QLatin1String("cache theirs")) {
            QVERIFY(QDir().mkpath(cache));
            QCOMPARE(::chown(QFile::encodeName(cache).constData(), NOBODY, NOBODY), 0);
        } else if (home == QLatin1String("home theirs")) {
            QCOMPARE(::chown(QFile::encodeName(home_folder).constData(), NOBODY, NOBODY), 0);
        }
        // A folder in the home is expected with its links resolved: with the cache linked,
        // home/.cache/Quillmere/claims must come back as elsewhere/Quillmere/claims. Resolving
        // also covers a temporary folder that itself lies behind a link.
        const QString made_in_home =
            home == QLatin1String("cache linked")
                ? QFileInfo(elsewhere).canonicalFilePath() + QStringLiteral("/Quillmere/claims")
                : QFileInfo(home_folder).canonicalFilePath() +
                      QStringLiteral("/.cache/Quillmere/claims");
        const QString expected = chosen == QLatin1String("session") ? session_folder
                                 : chosen == QLatin1String("home")  ? made_in_home
                                                                    : QString();
        QCOMPARE(claim_folder(session_folder, home_folder), expected);
        if (!expected.isEmpty()) {
            // The chosen folder must pass the privacy check in its own right, including when
            // claim_folder() had to create it.
            QVERIFY(private_folder(expected));
        }
    }

    // A folder too deep for a local socket's path still keeps a second copy from running,
    // though it cannot be handed the start.
    void a_folder_too_deep_for_the_socket_still_guards() {
        QString deep = runtime_;
        // A Unix socket path has to fit in 108 bytes on Linux, hence the count in UTF-8 bytes and
        // not in characters. Each turn adds the 7 bytes of "/deeper", until the server path has at
        // least 109.
        while (instance_names(file_, deep).server.toUtf8().size() <= 108) {
            deep += QStringLiteral("/deeper");
        }
        QVERIFY(QDir().mkpath(deep));
        SingleInstance first(file_, deep);
        QCOMPARE(first.claim({}, ANSWER_BOUND), SingleInstance::Claim::first);
        QVERIFY2(first.failure().contains(QStringLiteral("cannot listen")),
                 qPrintable(first.failure()));
        SingleInstance second(file_, deep);
        // The lock is held but there is no socket to knock at, so the second start is kept out
        // without being able to pass anything on.
        QCOMPARE(second.claim({}, SHORT_BOUND), SingleInstance::Claim::unanswered);
    }

    void without_a_runtime_folder_the_start_runs_unguarded_data() {
        QTest::addColumn<QString>("runtime");
        QTest::newRow("none") << QString();
        QTest::newRow("missing") << QStringLiteral("/nonexistent/quillmere-run");
    }
    void without_a_runtime_folder_the_start_runs_unguarded() {
        QFETCH(QString, runtime);
        SingleInstance first(file_, runtime);
        // Unguarded is a result of its own, apart from first: the start may run, but nothing keeps
        // a second one from running beside it, and failure() must say why.
        QCOMPARE(first.claim({}, ANSWER_BOUND), SingleInstance::Claim::unguarded);
        QVERIFY(!first.failure().isEmpty());
    }

  private:
    // A second start on the same file, on a thread of its own.
    SingleInstance::Claim claim_beside(const QByteArray& token) {
        // Blocks the caller until the second start has its result, so the caller's events stand
        // still meanwhile. It suits only cases where the running copy can answer without them.
        return std::async(std::launch::async,
                          [this, token] {
                              SingleInstance other(file_, runtime_);
                              return other.claim(token, ANSWER_BOUND);
                          })
            .get();
    }

    // Puts something in the lock's place that no running copy holds. The special kinds return
    // early; the rest fall through to a regular file, which stays empty unless the kind is garbage
    // or another machine, so "empty" needs no branch of its own.
    static void make_stray_lock(const QString& kind, const QString& path) {
        if (kind == QLatin1String("a living process")) {
            // What Qt writes in a lock file, naming this very process, which holds nothing: a
            // crashed copy's file whose process id went to another program.
            QByteArray written;
            {
                // QLockFile deletes its file when it lets go at the end of this block. The bytes
                // are saved first and written to a new file afterwards, which then reads like a
                // real lock although nobody holds it.
                QLockFile held(path);
                QVERIFY(held.tryLock(0));
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                written = file.readAll();
            }
            QVERIFY(written.startsWith(QByteArray::number(QCoreApplication::applicationPid())));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(written), written.size());
            return;
        }
        if (kind == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            return;
        }
        if (kind == QLatin1String("dangling link")) {
            // The target is never created. A check that follows links reports that nothing is
            // there, while the name itself is taken.
            QVERIFY(QFile::link(path + QStringLiteral(".gone"), path));
            return;
        }
        if (kind.startsWith(QLatin1String("folder"))) {
            QVERIFY(QDir().mkpath(path));
            // A folder with something in it cannot be removed by a plain rmdir, so it is a harder
            // case than the empty one.
            if (kind.endsWith(QLatin1String("files"))) {
                QFile inside(path + QStringLiteral("/inside"));
                QVERIFY(inside.open(QIODevice::WriteOnly));
            }
            return;
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("garbage")) {
            file.write("\x7f\x45\x4c\x46 not a lock at all \xff\xfe\n\n\n");
        } else if (kind == QLatin1String("another machine")) {
            // What Qt writes, with a living process's id, on a machine of another name.
            file.write(QByteArray::number(QCoreApplication::applicationPid()) +
                       "\nquillmere\nsome-other-host\n");
        }
    }

    // A pointer, so that init() can swap in a new folder for each case; the old one is deleted
    // from disk along with its object.
    std::unique_ptr<QTemporaryDir> dir_;
    QString runtime_;
    // Decides, together with runtime_, the lock and socket paths, so starts given the same pair
    // compete with each other.
    QString file_;
};

// Provides a QCoreApplication, which the event loop, the sockets and applicationPid() rely on,
// without needing a display.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
