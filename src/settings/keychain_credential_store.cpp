#include "settings/keychain_credential_store.h"

#include <qt6keychain/keychain.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <optional>
#include <utility>

namespace quillmere {
namespace {

struct JobOutcome {
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};

// Starts the job and waits for it, at most `timeout`. A job that times out is left running, as
// the backend still holds it, and deletes itself when its late answer comes.
std::optional<JobOutcome> run_job(QKeychain::Job* job, std::chrono::milliseconds timeout) {
    std::optional<JobOutcome> outcome;
    QEventLoop loop;
    // The connection dies with `loop`, so a late answer touches nothing of this frame.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        JobOutcome result;
        result.error = done->error();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done)) {
            result.text = read->textData();
        }
        outcome = std::move(result);
        loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    job->setAutoDelete(false);
    job->start();
    if (!outcome) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (outcome) {
        delete job;
    } else {
        job->setAutoDelete(true);
    }
    return outcome;
}

CredentialStore::Status status_of(const std::optional<JobOutcome>& outcome) {
    if (!outcome) {
        return CredentialStore::Status::unavailable;
    }
    switch (outcome->error) {
        case QKeychain::NoError:
            return CredentialStore::Status::ok;
        case QKeychain::EntryNotFound:
            return CredentialStore::Status::not_found;
        default:
            return CredentialStore::Status::unavailable;
    }
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(std::string service, std::string key,
                                                 std::chrono::milliseconds timeout)
    : service_(std::move(service)), key_(std::move(key)), timeout_(timeout) {}

CredentialStore::ReadResult KeychainCredentialStore::read_token() {
    if (QCoreApplication::instance() == nullptr) {
        return {Status::unavailable, {}};
    }
    auto* job = new QKeychain::ReadPasswordJob(QString::fromStdString(service_));
    job->setKey(QString::fromStdString(key_));
    const auto outcome = run_job(job, timeout_);
    const Status status = status_of(outcome);
    if (status != Status::ok) {
        return {status, {}};
    }
    return {Status::ok, outcome->text.toStdString()};
}

CredentialStore::Status KeychainCredentialStore::write_token(const std::string& token) {
    if (QCoreApplication::instance() == nullptr) {
        return Status::unavailable;
    }
    QKeychain::Job* job = nullptr;
    if (token.empty()) {
        auto* erase = new QKeychain::DeletePasswordJob(QString::fromStdString(service_));
        erase->setKey(QString::fromStdString(key_));
        job = erase;
    } else {
        auto* write = new QKeychain::WritePasswordJob(QString::fromStdString(service_));
        write->setKey(QString::fromStdString(key_));
        write->setTextData(QString::fromStdString(token));
        job = write;
    }
    const Status status = status_of(run_job(job, timeout_));
    // Removing an entry that was never there leaves the store as asked.
    if (token.empty() && status == Status::not_found) {
        return Status::ok;
    }
    return status == Status::not_found ? Status::unavailable : status;
}

}  // namespace quillmere
