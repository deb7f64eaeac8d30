// The Debian package, built by cpack from this build folder and unpacked into a scratch root:
// what lintian makes of it, its files, its dependencies, its licence, and the installed program
// run by a user who cannot write beside it, as a program under /usr/bin is.
#include "packaging/desktop_entry_keys.h"
#include "support/private_x_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <optional>

namespace {

constexpr uid_t NOBODY = 65534;

struct Run {
    int status = -1;
    QString output;
};

Run run(const QString& program, const QStringList& arguments, int timeout_ms = 60000) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeout_ms)) {
        process.kill();
        process.waitForFinished();
        return {-1, QStringLiteral("%1 did not finish").arg(program)};
    }
    const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {status, QString::fromLocal8Bit(process.readAll())};
}

// The text of the first element of that name in an XML file.
QString xml_text(const QString& path, const QString& element) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element) {
            return reader.readElementText().trimmed();
        }
    }
    return {};
}

// The package names of a Depends field, without versions; each alternative counts.
QSet<QString> package_names(const QString& field) {
    QSet<QString> names;
    for (const QString& alternatives : field.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        for (const QString& name : alternatives.split(QLatin1Char('|'))) {
            names.insert(
                name.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0));
        }
    }
    return names;
}

// The Debian package that installed a file; merged /usr systems list either spelling.
QString owning_package(const QString& path) {
    QStringList spellings{path, QFileInfo(path).canonicalFilePath()};
    for (const QString& spelling : QStringList(spellings)) {
        if (spelling.startsWith(QLatin1String("/usr/"))) {
            spellings.append(spelling.mid(4));
        } else {
            spellings.append(QStringLiteral("/usr") + spelling);
        }
    }
    for (const QString& spelling : spellings) {
        const Run found = run(QStringLiteral("dpkg"), {QStringLiteral("-S"), spelling});
        if (found.status == 0) {
            return found.output.section(QLatin1Char(':'), 0, 0).trimmed();
        }
    }
    return {};
}

// The paragraphs of a Debian control-style file (the machine-readable copyright file), each as
// its fields; a continuation line's leading space is dropped and a lone "." stands for an empty
// line, so a multi-line field reads as the text it holds.
QList<QHash<QString, QString>> control_paragraphs(const QString& text) {
    QList<QHash<QString, QString>> paragraphs(1);
    QString field;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) {
            if (!paragraphs.last().isEmpty()) {
                paragraphs.emplaceBack();
            }
            field.clear();
        } else if (line.startsWith(QLatin1Char(' ')) && !field.isEmpty()) {
            const QString continued = line.mid(1);
            paragraphs.last()[field] +=
                QLatin1Char('\n') + (continued == QLatin1String(".") ? QString() : continued);
        } else {
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            field = line.left(colon);
            paragraphs.last().insert(field, line.mid(colon + 1).trimmed());
        }
    }
    if (paragraphs.last().isEmpty()) {
        paragraphs.removeLast();
    }
    return paragraphs;
}

QString gunzipped(const QString& path) {
    const Run unpacked = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    return unpacked.status == 0 ? unpacked.output : QString();
}

}  // namespace

class TestPackage : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();

    void lintian_reports_no_error_or_warning();
    void files_in_place_data();
    void files_in_place();
    void icons_rendered_at_their_sizes();
    void desktop_entry_metainfo_and_files_agree();
    void libraries_resolve_and_are_dependencies();
    void licence_matches_the_project_licence();
    void changelog_names_the_package_version();

    void installed_program_window_and_per_user_settings();
    void installed_program_crash_log_in_per_user_folder();

  private:
    QString root_path(const QString& relative) const { return root_->filePath(relative); }
    QString desktop_path() const {
        return root_path(QStringLiteral("usr/share/applications/%1.desktop").arg(app_id_));
    }
    // Starts the installed program on the private X server as a user of its own (nobody, when
    // the test runs as root) with an empty home folder, and waits for its window.
    std::optional<xcb_window_t> start_installed(QProcess& program, const QString& home);

    QString app_id_ = QStringLiteral(QUILLMERE_APP_ID);
    std::unique_ptr<QTemporaryDir> work_;
    std::unique_ptr<QTemporaryDir> root_;
    QString package_;
    QString depends_;
    QString version_;
    PrivateXServer x_server_;
};

void TestPackage::initTestCase() {
    work_ = std::make_unique<QTemporaryDir>();
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(work_->isValid() && root_->isValid());

    const Run packed = run(QStringLiteral(CPACK_COMMAND),
                           {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                            QStringLiteral(CPACK_CONFIG), QStringLiteral("-B"), work_->path()},
                           240000);
    QVERIFY2(packed.status == 0, qPrintable(packed.output));
    const QStringList debs =
        QDir(work_->path()).entryList({QStringLiteral("quillmere_*.deb")}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    package_ = work_->filePath(debs.first());

    const Run unpacked =
        run(QStringLiteral("dpkg"), {QStringLiteral("-x"), package_, root_->path()});
    QVERIFY2(unpacked.status == 0, qPrintable(unpacked.output));
    const Run depends = run(QStringLiteral("dpkg-deb"),
                            {QStringLiteral("-f"), package_, QStringLiteral("Depends")});
    QCOMPARE(depends.status, 0);
    depends_ = depends.output.trimmed();
    const Run version = run(QStringLiteral("dpkg-deb"),
                            {QStringLiteral("-f"), package_, QStringLiteral("Version")});
    QCOMPARE(version.status, 0);
    version_ = version.output.trimmed();

    // Like /usr on a real system: anyone may look in and run the program, nobody but root
    // writes there.
    QVERIFY(QFile::setPermissions(
        root_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(root_path(QStringLiteral("usr/bin")),
                                  QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));

    QVERIFY2(x_server_.start(), "Xvfb did not start");
}

void TestPackage::cleanupTestCase() {
    if (root_) {
        QFile::setPermissions(root_path(QStringLiteral("usr/bin")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// Debian's own checker, as a distribution would run it on the package. An override, if one is
// ever needed, goes in usr/share/lintian/overrides/quillmere with the reason beside it.
void TestPackage::lintian_reports_no_error_or_warning() {
    const Run checked =
        run(QStringLiteral("lintian"),
            {QStringLiteral("--profile"), QStringLiteral("debian"), QStringLiteral("--fail-on"),
             QStringLiteral("error,warning"), QStringLiteral("--display-info"), package_},
            300000);
    QVERIFY2(checked.status == 0, qPrintable(checked.output));
    static const QRegularExpression finding(QStringLiteral(R"(^[EW]: )"),
                                            QRegularExpression::MultilineOption);
    QVERIFY2(!checked.output.contains(finding), qPrintable(checked.output));
}

void TestPackage::files_in_place_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("program") << QStringLiteral("usr/bin/quillmere");
    QTest::newRow("desktop entry")
        << QStringLiteral("usr/share/applications/%1.desktop").arg(app_id_);
    QTest::newRow("metainfo") << QStringLiteral("usr/share/metainfo/%1.metainfo.xml").arg(app_id_);
    QTest::newRow("scalable icon")
        << QStringLiteral("usr/share/icons/hicolor/scalable/apps/%1.svg").arg(app_id_);
    QTest::newRow("manual page") << QStringLiteral("usr/share/man/man1/quillmere.1.gz");
    QTest::newRow("copyright") << QStringLiteral("usr/share/doc/quillmere/copyright");
    QTest::newRow("changelog") << QStringLiteral("usr/share/doc/quillmere/changelog.gz");
}

void TestPackage::files_in_place() {
    QFETCH(QString, path);
    QVERIFY2(QFileInfo(root_path(path)).isFile(), qPrintable(path));
}

void TestPackage::icons_rendered_at_their_sizes() {
    for (const int size : {QUILLMERE_ICON_SIZES}) {
        const QString path = root_path(
            QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(app_id_));
        const QImage icon(path);
        QVERIFY2(!icon.isNull(), qPrintable(path));
        QCOMPARE(icon.size(), QSize(size, size));
    }
}

void TestPackage::desktop_entry_metainfo_and_files_agree() {
    const QHash<QString, QString> entry = quillmere::testing::desktop_entry_keys(desktop_path());
    QVERIFY(QFileInfo(root_path(QStringLiteral("usr/bin/") + entry.value(QStringLiteral("Exec"))))
                .isExecutable());
    QCOMPARE(entry.value(QStringLiteral("Icon")), app_id_);
    QVERIFY(!entry.value(QStringLiteral("StartupWMClass")).isEmpty());

    const QString metainfo =
        root_path(QStringLiteral("usr/share/metainfo/%1.metainfo.xml").arg(app_id_));
    QCOMPARE(xml_text(metainfo, QStringLiteral("id")), app_id_);
    QCOMPARE(xml_text(metainfo, QStringLiteral("launchable")),
             app_id_ + QStringLiteral(".desktop"));
    QCOMPARE(xml_text(metainfo, QStringLiteral("binary")), entry.value(QStringLiteral("Exec")));
}

void TestPackage::libraries_resolve_and_are_dependencies() {
    const QString program = root_path(QStringLiteral("usr/bin/quillmere"));

    // No search path into a build folder: the libraries must come from the system.
    const Run dynamic = run(QStringLiteral("readelf"), {QStringLiteral("-d"), program});
    QCOMPARE(dynamic.status, 0);
    QVERIFY2(!dynamic.output.contains(QLatin1String("RPATH")) &&
                 !dynamic.output.contains(QLatin1String("RUNPATH")),
             qPrintable(dynamic.output));

    const Run linked = run(QStringLiteral("ldd"), {program});
    QCOMPARE(linked.status, 0);
    QVERIFY2(!linked.output.contains(QLatin1String("not found")), qPrintable(linked.output));
    // "name => path (address)" for each library, "path (address)" for the dynamic loader.
    QHash<QString, QString> resolved;
    static const QRegularExpression line(QStringLiteral(R"(^\s*(?:(\S+) => )?(/\S+) \(0x)"),
                                         QRegularExpression::MultilineOption);
    for (auto match = line.globalMatch(linked.output); match.hasNext();) {
        const auto found = match.next();
        const QString path = found.captured(2);
        resolved.insert(
            found.captured(1).isEmpty() ? QFileInfo(path).fileName() : found.captured(1), path);
    }

    // Each library the program names itself comes with a package the package depends on, so
    // that apt brings it onto a fresh system.
    const QSet<QString> depends = package_names(depends_);
    static const QRegularExpression needed(QStringLiteral(R"(\(NEEDED\).*\[(.+)\])"));
    int libraries = 0;
    for (auto match = needed.globalMatch(dynamic.output); match.hasNext(); ++libraries) {
        const QString library = match.next().captured(1);
        QVERIFY2(resolved.contains(library), qPrintable(library));
        const QString owner = owning_package(resolved.value(library));
        QVERIFY2(!owner.isEmpty(), qPrintable(resolved.value(library)));
        QVERIFY2(depends.contains(owner),
                 qPrintable(owner + QStringLiteral(" not in ") + depends_));
    }
    QVERIFY(libraries > 0);
    QVERIFY2(depends.contains(QStringLiteral("libsecret-1-0")), qPrintable(depends_));
    for (const QString& name : depends) {
        QVERIFY2(!name.endsWith(QLatin1String("-dev")), qPrintable(depends_));
    }
}

// The copyright file in the package, the metainfo and LICENSE in the source all give the same
// licence, with the same words and holder.
void TestPackage::licence_matches_the_project_licence() {
    QFile license_file(QStringLiteral(QUILLMERE_SOURCE_DIR "/LICENSE"));
    QVERIFY(license_file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString license = QString::fromUtf8(license_file.readAll());
    QFile copyright_file(root_path(QStringLiteral("usr/share/doc/quillmere/copyright")));
    QVERIFY(copyright_file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QList<QHash<QString, QString>> paragraphs =
        control_paragraphs(QString::fromUtf8(copyright_file.readAll()));
    QVERIFY(paragraphs.size() >= 3);

    QCOMPARE(paragraphs.at(0).value(QStringLiteral("Format")),
             QStringLiteral("https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"));
    const QHash<QString, QString>& all_files = paragraphs.at(1);
    QCOMPARE(all_files.value(QStringLiteral("Files")), QStringLiteral("*"));
    const QString licence_name = all_files.value(QStringLiteral("License"));
    QCOMPARE(licence_name, QStringLiteral("MIT"));
    QCOMPARE(xml_text(root_path(QStringLiteral("usr/share/metainfo/%1.metainfo.xml").arg(app_id_)),
                      QStringLiteral("project_license")),
             licence_name);
    // "Copyright: 2026 the Quillmere contributors" against "Copyright (c) 2026 the ...".
    const QString holder = all_files.value(QStringLiteral("Copyright"));
    QVERIFY(!holder.isEmpty());
    QVERIFY2(license.contains(QStringLiteral("Copyright (c) ") + holder + QLatin1Char('\n')),
             qPrintable(holder));

    // The stand-alone licence paragraph holds LICENSE's words from the grant on.
    const auto text = std::find_if(paragraphs.begin() + 2, paragraphs.end(), [&](const auto& p) {
        return p.value(QStringLiteral("License")).section(QLatin1Char('\n'), 0, 0) == licence_name;
    });
    QVERIFY(text != paragraphs.end());
    const QString grant = text->value(QStringLiteral("License")).section(QLatin1Char('\n'), 1);
    QVERIFY(grant.startsWith(QLatin1String("Permission is hereby granted")));
    QCOMPARE(grant.trimmed(), license.mid(license.indexOf(QLatin1String("Permission"))).trimmed());
}

// The newest entry is the version being packaged, so that a version raised in the build and
// not in the changelog is caught here.
void TestPackage::changelog_names_the_package_version() {
    const QString changelog =
        gunzipped(root_path(QStringLiteral("usr/share/doc/quillmere/changelog.gz")));
    QVERIFY(!changelog.isEmpty());
    QVERIFY(!version_.isEmpty());
    QCOMPARE(changelog.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(' '), 0, 1),
             QStringLiteral("quillmere (%1)").arg(version_));
}

std::optional<xcb_window_t> TestPackage::start_installed(QProcess& program, const QString& home) {
    const QString runtime = home + QStringLiteral("/runtime");
    if (!QDir().mkpath(runtime) ||
        !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        return std::nullopt;
    }
    // The home and its runtime folder belong to the user who runs the program.
    if (geteuid() == 0) {
        for (const QString& folder : {home, runtime}) {
            if (chown(QFile::encodeName(folder).constData(), NOBODY, NOBODY) != 0) {
                return std::nullopt;
            }
        }
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), x_server_.display());
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(home);
    if (geteuid() == 0) {
        program.setChildProcessModifier([] {
            if (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0) {
                _exit(126);
            }
        });
    }
    program.start(root_path(QStringLiteral("usr/bin/quillmere")), {});
    if (!program.waitForStarted(5000)) {
        return std::nullopt;
    }
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000 && program.state() == QProcess::Running) {
        if (const auto window = x_server_.shown_window(QStringLiteral("Quillmere"))) {
            return window;
        }
        QTest::qWait(50);
    }
    return std::nullopt;
}

void TestPackage::installed_program_window_and_per_user_settings() {
    QTemporaryDir home;
    QProcess quillmere;
    const std::optional<xcb_window_t> window = start_installed(quillmere, home.path());
    QVERIFY2(window, "the installed program showed no window");

    // Instance and class, each ending in a zero byte; the class is what StartupWMClass names.
    const QList<QByteArray> wm_class = x_server_.property(*window, "WM_CLASS").split('\0');
    QVERIFY2(wm_class.size() >= 2, "no WM_CLASS");
    QCOMPARE(QString::fromLatin1(wm_class.at(1)),
             quillmere::testing::desktop_entry_keys(desktop_path())
                 .value(QStringLiteral("StartupWMClass")));
    // The window icon offers the small renders; the theme has the rest.
    QList<QSize> icon_sizes = x_server_.icon_sizes(*window);
    std::sort(icon_sizes.begin(), icon_sizes.end(),
              [](QSize a, QSize b) { return a.width() < b.width(); });
    QList<QSize> rendered;
    for (const int size : {QUILLMERE_WINDOW_ICON_SIZES}) {
        rendered.append(QSize(size, size));
    }
    QCOMPARE(icon_sizes, rendered);

    x_server_.send_close_request(*window);
    QVERIFY(quillmere.waitForFinished(10000));
    QCOMPARE(quillmere.exitStatus(), QProcess::NormalExit);
    QCOMPARE(quillmere.exitCode(), 0);

    QVERIFY(QFileInfo(home.filePath(QStringLiteral(".config/Quillmere/deepseek_settings.json")))
                .isFile());
    QCOMPARE(QDir(root_path(QStringLiteral("usr/bin"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("quillmere")});
}

void TestPackage::installed_program_crash_log_in_per_user_folder() {
    QTemporaryDir home;
    QProcess quillmere;
    // The crash handlers are in place before the window is built.
    QVERIFY2(start_installed(quillmere, home.path()), "the installed program showed no window");
    ::kill(static_cast<pid_t>(quillmere.processId()), SIGSEGV);
    QVERIFY(quillmere.waitForFinished(10000));
    QCOMPARE(quillmere.exitStatus(), QProcess::CrashExit);

    QFile log(home.filePath(QStringLiteral(".config/Quillmere/crash.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY2(log.readAll().contains("SIGSEGV"), "no record of the signal");
    QCOMPARE(QDir(root_path(QStringLiteral("usr/bin"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("quillmere")});
}

QTEST_MAIN(TestPackage)
#include "test_package.moc"
