#include "ui/first_frame_heap_release.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QtTest>

using quillmere::FirstFrameHeapRelease;

class TestFirstFrameHeapRelease : public QObject {
    Q_OBJECT
  private slots:
    // Start-up's free pages go back once the first frame is out, and only then: a release in
    // the middle of building would give back pages the layout is about to take again.
    void releases_once_after_the_first_frame() {
        QWidget window;
        window.resize(200, 100);
        window.show();
        int releases = 0;
        QPointer<FirstFrameHeapRelease> release =
            new FirstFrameHeapRelease(*window.windowHandle(), [&releases] { ++releases; });
        QCOMPARE(releases, 0);

        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(releases, 1);
        QTRY_VERIFY(release.isNull());

        for (int round = 0; round < 3; ++round) {
            window.hide();
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.repaint();
            QCoreApplication::processEvents();
        }
        QCOMPARE(releases, 1);
    }

    // A window that never comes on screen is not released for.
    void nothing_before_an_exposure() {
        QWidget window;
        window.winId();
        int releases = 0;
        new FirstFrameHeapRelease(*window.windowHandle(), [&releases] { ++releases; });
        for (int round = 0; round < 5; ++round) {
            QCoreApplication::processEvents();
        }
        QCOMPARE(releases, 0);
    }
};

QTEST_MAIN(TestFirstFrameHeapRelease)
#include "test_first_frame_heap_release.moc"
