#pragma once

#include "files/ordered_file_writer.h"
#include "settings/settings_store.h"
#include "support/window_fixture.h"
#include "support/window_probe.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

#include <memory>

namespace quillmere::testing {

// The seams that WindowFixture::start() gives the window, for tests that construct the window
// themselves; a service of the test's own replaces the fixture's fake when given.
inline WindowSeams fixture_seams(WindowFixture& fixture,
                                 std::shared_ptr<ServiceClient> service = nullptr) {
    WindowSeams seams;
    seams.timers = fixture.timers;
    seams.boxes = fixture.boxes;
    seams.clock = fixture.clock;
    seams.browser = fixture.browser;
    seams.service = service ? std::move(service) : fixture.service;
    seams.workers = fixture.workers;
    if (!fixture.writer) {
        fixture.writer = std::make_shared<OrderedFileWriter>();
    }
    seams.store = std::make_shared<SettingsStore>(fixture.dir.path().toStdString(),
                                                  fixture.credentials, fixture.writer);
    return seams;
}

// Replaces an entry's text the way a user does: select everything, then type over it. An empty
// text is typed as one Backspace, so that a key is released in every case.
inline void type_into(QLineEdit* entry, const QString& text) {
    entry->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(entry, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(entry, text);
    }
}

// The pop-up menu on screen now, if any.
inline QMenu* open_popup() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The box texts in one list, "kind|title|text" each.
inline QStringList box_list(const RecordingMessageBoxes& boxes) {
    QStringList list;
    for (const auto& box : boxes.boxes) {
        list.append(box.kind + "|" + box.title + "|" + box.text);
    }
    return list;
}

}  // namespace quillmere::testing
