#include "app/main_window_run.h"

#include "app/quillmere.h"
#include "app/window_activation.h"
#include "crash/crash_log.h"
#include "instance/single_instance.h"
#include "net/service_client.h"
#include "refresh/refresh_workers.h"

#include <QApplication>
#include <QPointer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace quillmere {
namespace {

// libcurl notices an abort within about a second, mostly far sooner.
constexpr std::chrono::milliseconds WORKER_GRACE{1000};

}  // namespace

int run_main_window(CrashLog& crash_log, const WindowSeams& seams, SingleInstance* instance) {
    // Destroyed once the event loop is over, not from inside it.
    auto window = std::make_unique<Quillmere>(seams);
    QPointer<Quillmere> alive(window.get());
    crash_log.set_secret_source(
        [alive]() -> std::string { return alive ? alive->token() : std::string(); });
    window->show();
    if (instance != nullptr) {
        Quillmere* shown = window.get();
        QObject::connect(instance, &SingleInstance::activation_requested, shown,
                         [shown](const QByteArray& token) { bring_to_front(shown, token); });
        instance->stop_answering_when_closing(shown);
    }
    const int status = QApplication::exec();
    window.reset();
    // The settings are saved: the next start may take over while this one ends.
    if (instance != nullptr) {
        instance->release();
    }

    // Closing did not wait for a refresh worker, but the process must: a thread still inside
    // libcurl or OpenSSL while their static destructors run can crash the exit. Aborting the
    // transfers brings a worker back from a server that never answers within about a second,
    // and a joined worker races nothing. This is preferred to ending the process at once,
    // which would skip every destructor, the leak check of the sanitizer builds included.
    seams.service->abort_transfers();
    if (!seams.workers->join_all_for(WORKER_GRACE)) {
        // A worker that no abort reaches (a name look-up, say): the settings are saved and the
        // window is gone, so the process ends here, without the destructors it could race.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

}  // namespace quillmere
