/*
 * Checks that files handed to a background writer land in order, that a burst to one file shrinks
 * to its newest content, and that a failed write stops nothing. Most ordering tests put a fake
 * disk behind the writer: it is closed, the first write is let in and held, more jobs are queued
 * behind it, and then it is opened and its record compared. The other tests use real files in a
 * temporary folder. They cover writing at destruction, readers running alongside the writer, and
 * replacing a file with identical bytes.
 */
#include "files/ordered_file_writer.h"
#include "files/whole_file.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using quillmere::OrderedFileWriter;
using quillmere::ReplaceOptions;
namespace fs = std::filesystem;

namespace {

// A disk that records each write as "NAME=BYTES" and can hold writes at the door: while it is
// closed, a write that comes waits there until it opens.
class HeldDisk {
  public:
    // The returned function keeps a pointer to this disk, so the disk must outlive the writer that
    // calls it. The tests declare the disk first, which destroys it last.
    OrderedFileWriter::WriteFile write_file() {
        return [this](const fs::path& path, const std::string& bytes, const ReplaceOptions&) {
            std::unique_lock lock(mutex_);
            // Counted before the wait, so that wait_for_arrivals() can see a write that is still
            // held. One condition variable serves both that wait and the wait for opening, hence
            // notify_all.
            ++arrived_;
            changed_.notify_all();
            // Waiting gives up the mutex, so the test thread can still call open() or written()
            // while a write is held here.
            changed_.wait(lock, [this] { return open_; });
            // Thrown after the arrival is counted but before anything is recorded, so a failed
            // write leaves no entry in written_.
            if (path.filename() == "broken") {
                throw std::runtime_error("disk error");
            }
            // Only the last part of the path is kept: "/nowhere/a" with the bytes "1" is recorded
            // as "a=1".
            written_.push_back(path.filename().string() + "=" + bytes);
        };
    }
    // A task that notes its name as it runs.
    std::function<void()> task(const std::string& name) {
        // Tasks share the list with the writes, which makes their order against each other
        // visible. A task neither waits for the disk to open nor counts as an arrival.
        return [this, name] {
            const std::lock_guard lock(mutex_);
            written_.push_back(name);
        };
    }
    void close() {
        const std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open() {
        {
            // The inner block releases the mutex before the notification, so a woken write does
            // not have to wait for it again.
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    // Counts arrivals since the disk was made, not writes held right now, and blocks until that
    // many have come.
    void wait_for_arrivals(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this, count] { return arrived_ >= count; });
    }
    std::vector<std::string> written() {
        const std::lock_guard lock(mutex_);
        return written_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Open from the start, so a test that never calls close() gets its writes straight through.
    bool open_ = true;
    int arrived_ = 0;
    std::vector<std::string> written_;
};

// "a=1" as a path in a folder that is never touched (the held disk writes nothing).
std::pair<fs::path, std::string> job_of(const QString& text) {
    // The text needs a '=' in it, because parts[1] is read without a check.
    const QStringList parts = text.split(QLatin1Char('='));
    return {fs::path("/nowhere") / parts[0].toStdString(), parts[1].toStdString()};
}

}  // namespace

class TestOrderedFileWriter : public QObject {
    Q_OBJECT
  private slots:
    void writes_in_order_and_only_the_newest_content_data();
    void writes_in_order_and_only_the_newest_content();
    void waiting_returns_once_everything_handed_in_is_written();
    void destruction_writes_what_still_waits();
    void failed_write_is_silent_and_later_ones_go_on_data();
    void failed_write_is_silent_and_later_ones_go_on();
    void reader_never_sees_a_part_written_file();
    void unchanged_file_is_left_alone();
};

void TestOrderedFileWriter::writes_in_order_and_only_the_newest_content_data() {
    // The first write reaches the disk and is held there while the others are handed in.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("written");
    QTest::newRow("burst to one file") << "a=1"
                                       << "a=2 a=3 a=4"
                                       << "a=1 a=4";
    QTest::newRow("other files in order") << "a=1"
                                          << "b=1 c=1 d=1"
                                          << "a=1 b=1 c=1 d=1";
    // b=2 and b=3 overwrite the content of the waiting b=1 without moving it, so b is still
    // written before c.
    QTest::newRow("waiting file keeps its place") << "a=1"
                                                  << "b=1 c=1 b=2 b=3"
                                                  << "a=1 b=3 c=1";
    // a=1 is already on the disk and can no longer be changed, so a=2 queues as a new job. a=3
    // then takes over that job's place, ahead of b.
    QTest::newRow("file being written comes again after the others") << "a=1"
                                                                     << "a=2 b=1 a=3"
                                                                     << "a=1 a=3 b=1";
    QTest::newRow("the file on the disk queues behind a waiting one") << "a=1"
                                                                      << "b=1 a=2 b=2"
                                                                      << "a=1 b=2 a=2";
    // "+name" is a task, such as a line added to a file.
    QTest::newRow("tasks keep their place and are never merged") << "a=1"
                                                                 << "+t1 b=1 +t1 b=2 +t2"
                                                                 << "a=1 +t1 b=2 +t1 +t2";
    QTest::newRow("a task runs after the files handed in before it") << "a=1"
                                                                     << "b=1 a=2 +t"
                                                                     << "a=1 b=1 a=2 +t";
}

void TestOrderedFileWriter::writes_in_order_and_only_the_newest_content() {
    QFETCH(QString, first);
    QFETCH(QString, then);
    QFETCH(QString, written);
    HeldDisk disk;
    OrderedFileWriter writer(disk.write_file());
    // Closed before the first write is handed in, or that write could slip through before the
    // others are queued.
    disk.close();
    auto [path, bytes] = job_of(first);
    writer.write(path, bytes);
    // Without this wait a=1 might still be queued when a=2 comes and be merged away: the burst row
    // would then give "a=4" instead of "a=1 a=4".
    disk.wait_for_arrivals(1);
    for (const QString& job : then.split(QLatin1Char(' '))) {
        if (job.startsWith(QLatin1Char('+'))) {
            writer.run(disk.task(job.toStdString()));
            continue;
        }
        auto [later_path, later_bytes] = job_of(job);
        writer.write(later_path, later_bytes);
    }
    // Has to come before wait_until_written(), which could not return while the first write is
    // held.
    disk.open();
    writer.wait_until_written();

    QStringList got;
    for (const std::string& entry : disk.written()) {
        got << QString::fromStdString(entry);
    }
    QCOMPARE(got.join(QLatin1Char(' ')), written);
}

void TestOrderedFileWriter::waiting_returns_once_everything_handed_in_is_written() {
    HeldDisk disk;
    OrderedFileWriter writer(disk.write_file());
    disk.close();
    writer.write("/nowhere/a", "1");
    disk.wait_for_arrivals(1);
    writer.write("/nowhere/b", "1");
    writer.write("/nowhere/b", "2");
    // What the disk holds at the moment waiting ends: the waiting file's newest content too.
    std::vector<std::string> when_returned;
    // The snapshot is taken on the waiting thread right after the wait ends, so a return that came
    // too early would show as a missing entry. It is read only after join(), so it needs no lock.
    std::thread waiter([&] {
        writer.wait_until_written();
        when_returned = disk.written();
    });
    disk.open();
    waiter.join();
    QCOMPARE(when_returned, (std::vector<std::string>{"a=1", "b=2"}));
}

void TestOrderedFileWriter::destruction_writes_what_still_waits() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const fs::path folder = dir.path().toStdString();
    {
        // The inner scope ends the writer before the files are read. Nothing waits explicitly, so
        // the last versions, a49 and b49, depend on the destructor; earlier ones may be skipped.
        OrderedFileWriter writer;
        for (int version = 0; version < 50; ++version) {
            writer.write(folder / "a", std::string("a").append(std::to_string(version)));
            writer.write(folder / "b", std::string("b").append(std::to_string(version)));
        }
    }
    QCOMPARE(quillmere::read_whole_file(folder / "a").value_or("?"), std::string("a49"));
    QCOMPARE(quillmere::read_whole_file(folder / "b").value_or("?"), std::string("b49"));
}

void TestOrderedFileWriter::failed_write_is_silent_and_later_ones_go_on_data() {
    QTest::addColumn<bool>("real_disk");
    QTest::newRow("write throws") << false;
    QTest::newRow("folder missing") << true;
}

void TestOrderedFileWriter::failed_write_is_silent_and_later_ones_go_on() {
    QFETCH(bool, real_disk);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const fs::path folder = dir.path().toStdString();
    HeldDisk disk;
    // Held by pointer because the constructor is chosen at run time, and because reset() can then
    // end the writer before the checks.
    auto writer = real_disk ? std::make_unique<OrderedFileWriter>()
                            : std::make_unique<OrderedFileWriter>(disk.write_file());
    writer->write(real_disk ? folder / "gone" / "file" : folder / "broken", "lost");
    writer->write(folder / "kept", "kept");
    writer->wait_until_written();
    writer.reset();
    if (real_disk) {
        QVERIFY(!fs::exists(folder / "gone"));
        QCOMPARE(quillmere::read_whole_file(folder / "kept").value_or("?"), std::string("kept"));
    } else {
        QCOMPARE(disk.written(), std::vector<std::string>{"kept=kept"});
    }
}

void TestOrderedFileWriter::reader_never_sees_a_part_written_file() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const fs::path file = fs::path(dir.path().toStdString()) / "settings";
    // Versions of different lengths, so that a file cut short or mixed would show.
    const std::vector<std::string> versions = {std::string(10, 'x'), std::string(70000, 'y'),
                                               std::string(300, 'z')};
    // The file must exist before the reader starts, or its first look would count as
    // "(unreadable)".
    quillmere::replace_whole_file(file, versions[0]);
    std::atomic<bool> done{false};
    std::set<std::string> seen;
    std::string bad;
    std::thread reader([&] {
        while (!done) {
            const std::string text = quillmere::read_whole_file(file).value_or("(unreadable)");
            if (std::find(versions.begin(), versions.end(), text) == versions.end()) {
                // Never empty, even if the file read as empty, because the size is always
                // appended. The text is cut to 40 characters since a version can be 70000 long.
                bad = text.substr(0, 40) + " (" + std::to_string(text.size()) + " bytes)";
                return;
            }
            seen.insert(text);
        }
    });
    {
        OrderedFileWriter writer;
        for (int round = 0; round < 300; ++round) {
            writer.write(file, versions[static_cast<std::size_t>(round) % versions.size()]);
            // Waiting in each round stops the versions from being merged in the queue, so the
            // reader meets many replacements and not just the last.
            writer.wait_until_written();
        }
    }
    done = true;
    reader.join();
    QVERIFY2(bad.empty(), bad.c_str());
    // Without a single good reading the test would have proved nothing.
    QVERIFY(!seen.empty());
}

void TestOrderedFileWriter::unchanged_file_is_left_alone() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const fs::path file = fs::path(dir.path().toStdString()) / "settings";
    QVERIFY(quillmere::replace_whole_file(file, "same"));
    const fs::path witness = fs::path(dir.path().toStdString()) / "witness";
    // A second name for the same file on disk. Putting a new file in place moves only the first
    // name to it, and the witness stays with the old one.
    fs::create_hard_link(file, witness);
    // The same bytes again: no new file is put in place, so both names still share one file.
    QVERIFY(quillmere::replace_whole_file(file, "same"));
    QVERIFY(fs::equivalent(file, witness));
    // As long as "same", so the change can be noticed only by comparing the bytes, not the sizes.
    QVERIFY(quillmere::replace_whole_file(file, "new!"));
    QVERIFY(!fs::equivalent(file, witness));
    QCOMPARE(quillmere::read_whole_file(file).value_or("?"), std::string("new!"));
}

QTEST_GUILESS_MAIN(TestOrderedFileWriter)
#include "test_ordered_file_writer.moc"
