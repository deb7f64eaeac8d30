// The login entry, a file in the user's autostart folder that anything the user runs may have
// written: any bytes read as the session reads them, and whatever entry the program writes for a
// path it accepts, on its own or over an installed entry's text, starts that very path.
#include "desktop/autostart_entry.h"
#include "desktop/login_entry.h"
#include "fuzz_support.h"

#include <QString>

namespace {

constexpr char PROGRAM[] = "/opt/quillmere/quillmere";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quillmere::AutostartEntry;
    using quillmere::LoginEntry;
    using quillmere::fuzz::require;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const auto entry = LoginEntry::read(bytes);
    if (entry) {
        // Read to the end, for the sanitizers to watch.
        static_cast<void>(entry->skipped_on({QStringLiteral("KDE"), QStringLiteral("GNOME")}));
    }

    // The input's first line as the folder of a program: every path the program would write an
    // entry for is read back whole.
    const QString folder = QString::fromUtf8(bytes.left(bytes.indexOf('\n')));
    const QString program = QStringLiteral("/") + folder + QStringLiteral("/quillmere");
    if (AutostartEntry::path_problem(program) == AutostartEntry::PathProblem::none) {
        const auto written =
            LoginEntry::read(AutostartEntry::entry_text(QString(), program, false).toUtf8());
        require(written.has_value(), "a written entry is one the session loads");
        require(written->program() == program, "a written entry starts its program");
        require(!written->skipped_on({QStringLiteral("GNOME")}), "a written entry is not skipped");
    }

    // The input as an installed entry that the session loads and that starts a program: the
    // copy written over it starts this one instead. An entry is UTF-8 text without NUL bytes,
    // which the program reads it as; GLib lets some other bytes pass (after a group's name, or
    // ending a line early) where the decoded text does not.
    const QString installed = QString::fromUtf8(bytes);
    if (entry && !entry->program().isEmpty() && !bytes.contains('\0') &&
        installed.toUtf8() == bytes) {
        const auto copied = LoginEntry::read(
            AutostartEntry::entry_text(installed, QString::fromLatin1(PROGRAM), false).toUtf8());
        require(copied.has_value(), "a copy of a loaded entry loads");
        require(copied->program() == QString::fromLatin1(PROGRAM),
                "a copy of an installed entry starts this program");
        require(copied->try_exec().isEmpty(), "a copy names no TryExec");
    }
    return 0;
}
