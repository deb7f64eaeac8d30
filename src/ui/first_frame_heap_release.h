#pragma once

#include <QObject>

#include <functional>

class QWindow;

namespace quillmere {

// Hands the heap's free pages back to the system once a window has painted its first frame.
// Building and laying out a window frees most of what it allocated on the way, but the
// allocator keeps those pages, so the program would go on holding start-up's peak for as long
// as it runs. The release runs once, after the window's first exposure has been painted and
// sent, and the object then goes.
class FirstFrameHeapRelease : public QObject {
    Q_OBJECT
  public:
    // `release` gives the pages back; tests pass one that counts.
    explicit FirstFrameHeapRelease(QWindow& window,
                                   std::function<void()> release = release_free_heap);

    // The C library's trim of every arena, where it has one.
    static void release_free_heap();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void()> release_;
    bool pending_ = false;
};

}  // namespace quillmere
