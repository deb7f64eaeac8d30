// The floors Quillmere's start is measured against. With no switch, the simplest Qt Widgets
// window of the same size and look (Fusion, a dark style sheet, six labels, a button, a 100 ms
// repeating timer). Each switch adds one thing the job itself needs, so that the table shows
// what each costs:
//   --emoji   three labels with a colour emoji each, as the window's texts have
//   --secret KEY
//             the token's read from the secret service through QtKeychain, answered before the
//             first frame: the entry KEY, the one the configured program reads (its settings
//             file's own)
//   --claim   the one-copy claim: a QLockFile and a QLocalServer in the runtime folder
//   --fetch BASE_URL CA_FILE
//             libcurl refreshes as the dashboard does, the first as soon as the token is read:
//             the token check and the balance read on one handle, every 30 s, on a thread of
//             their own
//   --typeset labels set in the design's own fonts, the program's families at every size and
//             weight it uses (regular 9, 10, 11, 12, 14 and 16 px; bold 11, 12, 13, 18 and
//             21 px; the floor's own labels are in the default font, 13 px regular at the
//             bench's 100 dpi, as the program's application font is), and a colour-emoji label
//             at each emoji size a start-up lays out: 12, 13 and 14 px, and 13 px bold
//   --animated
//             a strip the size of the meter whose border changes colour every 700 ms, painted
//             directly, and a dot that flashes every 900 ms: the design's alert
// QtKeychain, QtNetwork and libcurl come in small modules loaded only with their switch, so a
// row pays for the libraries of its own parts alone.
//
// Usage: bench_bare_window [--emoji] [--secret KEY] [--claim] [--typeset] [--animated]
//                          [--fetch BASE_URL CA_FILE]

#include "ui/fonts.h"

#include <QApplication>
#include <QLabel>
#include <QLibrary>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Parts {
    bool emoji = false;
    bool secret = false;
    std::string secret_key;
    bool claim = false;
    bool typeset = false;
    bool animated = false;
    std::string fetch_base;
    std::string fetch_ca;
};

bool parse(int argc, char** argv, Parts& parts) {
    for (int index = 1; index < argc; ++index) {
        const char* arg = argv[index];
        if (std::strcmp(arg, "--emoji") == 0) {
            parts.emoji = true;
        } else if (std::strcmp(arg, "--secret") == 0 && index + 1 < argc) {
            parts.secret = true;
            parts.secret_key = argv[++index];
        } else if (std::strcmp(arg, "--claim") == 0) {
            parts.claim = true;
        } else if (std::strcmp(arg, "--typeset") == 0) {
            parts.typeset = true;
        } else if (std::strcmp(arg, "--animated") == 0) {
            parts.animated = true;
        } else if (std::strcmp(arg, "--fetch") == 0 && index + 2 < argc) {
            parts.fetch_base = argv[++index];
            parts.fetch_ca = argv[++index];
        } else {
            return false;
        }
    }
    return true;
}

// A function of one of the floor's modules, which sit beside this program.
template <typename Function>
Function module_function(const char* module, const char* name) {
    QLibrary library(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                     QLatin1String(module));
    auto function = reinterpret_cast<Function>(library.resolve(name));
    if (function == nullptr) {
        std::fprintf(stderr, "bench_bare_window: %s\n", qPrintable(library.errorString()));
    }
    return function;
}

// Qt picks a monochrome glyph for some emoji unless the colour font is named.
QString emoji_label_html(const QString& plain) {
    const qsizetype space = plain.indexOf(QLatin1Char(' '));
    return QStringLiteral("<span style=\"font-family:'Noto Color Emoji'\">%1</span>%2")
        .arg(plain.left(space), plain.mid(space).toHtmlEscaped());
}

void add_typeset_labels(QWidget& window, QVBoxLayout& column) {
    struct Face {
        int pixel_size;
        bool bold;
    };
    for (const Face face : {Face{9, false}, Face{10, false}, Face{11, false}, Face{12, false},
                            Face{14, false}, Face{16, false}, Face{11, true}, Face{12, true},
                            Face{13, true}, Face{18, true}, Face{21, true}}) {
        auto* label = new QLabel(
            QStringLiteral("Typeset %1 px%2").arg(face.pixel_size).arg(face.bold ? " bold" : ""),
            &window);
        label->setFont(quillmere::ui_font(face.pixel_size, face.bold));
        column.addWidget(label);
    }
    // The header's verified mark and the outline buttons, the bold primary button, the alert dot.
    for (const Face face : {Face{12, false}, Face{13, false}, Face{13, true}, Face{14, false}}) {
        auto* label = new QLabel(emoji_label_html(QStringLiteral("🔴 Emoji")), &window);
        label->setFont(quillmere::ui_font(face.pixel_size, face.bold));
        column.addWidget(label);
    }
}

// The meter's strip, its border pulsing between two colours as the design's does at 75 %.
class PulsingStrip : public QWidget {
  public:
    explicit PulsingStrip(QWidget* parent) : QWidget(parent) {
        setFixedHeight(34);
        connect(&pulse_, &QTimer::timeout, this, [this] {
            lit_ = !lit_;
            update();
        });
        pulse_.start(700);
    }

  protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x11, 0x22, 0x36));
        painter.setPen(QPen(lit_ ? QColor(0xff, 0x4d, 0x4d) : QColor(0x1e, 0x3a, 0x5f), 3));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
        painter.fillRect(QRect(8, 8, width() * 85 / 100 - 16, height() - 16),
                         QColor(0xff, 0x4d, 0x4d));
    }

  private:
    QTimer pulse_;
    bool lit_ = false;
};

void add_animation(QWidget& window, QVBoxLayout& column) {
    column.addWidget(new PulsingStrip(&window));
    auto* dot = new QLabel(QStringLiteral("●"), &window);
    dot->setStyleSheet(QStringLiteral("color: #ff4d4d;"));
    column.addWidget(dot);
    auto* flash = new QTimer(dot);
    QObject::connect(flash, &QTimer::timeout, dot, [dot] {
        dot->setText(dot->text().isEmpty() ? QStringLiteral("●") : QString());
    });
    flash->start(900);
}

}  // namespace

int main(int argc, char** argv) {
    Parts parts;
    if (!parse(argc, argv, parts)) {
        std::fprintf(stderr,
                     "usage: %s [--emoji] [--secret KEY] [--claim] [--typeset] [--animated] "
                     "[--fetch BASE_URL CA_FILE]\n",
                     argv[0]);
        return 2;
    }
    QApplication app(argc, argv);

    // The program's order: the claim, then the read sent off before the window is built.
    if (parts.claim) {
        auto claim = module_function<int (*)()>(FLOOR_CLAIM_MODULE, "floor_claim_instance");
        if (claim == nullptr || claim() != 0) {
            std::fprintf(stderr, "bench_bare_window: the one-copy claim failed\n");
            return 1;
        }
    }
    int (*wait_for_secret)() = nullptr;
    if (parts.secret) {
        auto begin =
            module_function<void (*)(const char*)>(FLOOR_SECRET_MODULE, "floor_begin_secret_read");
        wait_for_secret = module_function<int (*)()>(FLOOR_SECRET_MODULE, "floor_wait_secret_read");
        if (begin == nullptr || wait_for_secret == nullptr) {
            return 1;
        }
        begin(parts.secret_key.c_str());
    }

    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setStyleSheet(
        QStringLiteral("QWidget { background: #0a1628; color: #e0f7ff; }"
                       " QPushButton { background: #00d4ff; color: #001a23;"
                       " border-radius: 8px; padding: 6px; }"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(460, 560);
    auto* column = new QVBoxLayout(&window);
    for (int index = 1; index <= 6; ++index) {
        column->addWidget(new QLabel(QStringLiteral("Label %1").arg(index), &window));
    }
    if (parts.emoji) {
        for (const char* text : {"✅ Verified", "🔴 Live", "⚙️ Settings"}) {
            column->addWidget(new QLabel(emoji_label_html(QString::fromUtf8(text)), &window));
        }
    }
    if (parts.typeset) {
        add_typeset_labels(window, *column);
    }
    if (parts.animated) {
        add_animation(window, *column);
    }
    column->addWidget(new QPushButton(QStringLiteral("Button"), &window));

    // Stands for the program's 100 ms queue drain.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &window, [] {});
    tick.start(100);

    if (wait_for_secret != nullptr) {
        if (const int error = wait_for_secret(); error != 0) {
            std::fprintf(stderr, "bench_bare_window: no token from the secret service (%d)\n",
                         error);
        }
    }
    // A configured start refreshes as soon as it has the token, before its first frame.
    if (!parts.fetch_base.empty()) {
        auto start = module_function<void (*)(const char*, const char*)>(FLOOR_REFRESH_MODULE,
                                                                         "floor_start_refreshes");
        if (start == nullptr) {
            return 1;
        }
        start(parts.fetch_base.c_str(), parts.fetch_ca.c_str());
    }
    window.show();
    return QApplication::exec();
}
