// The floor Quillmere's start is measured against: the simplest Qt Widgets window of the same
// size and look (Fusion, a dark style sheet, six labels, a button, a 100 ms repeating timer).

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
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
    column->addWidget(new QPushButton(QStringLiteral("Button"), &window));

    // Stands for the program's 100 ms queue drain.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &window, [] {});
    tick.start(100);

    window.show();
    return QApplication::exec();
}
