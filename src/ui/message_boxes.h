#pragma once

#include <QString>

#include <functional>

namespace quillmere {

enum class BoxKind { information, warning, error };

// Message boxes. The three kinds' calls return once the user has closed the box, or once
// close_all() has closed it for them; show_without_waiting() returns at once.
class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    virtual void information(const QString& title, const QString& text) = 0;
    virtual void warning(const QString& title, const QString& text) = 0;
    virtual void error(const QString& title, const QString& text) = 0;
    // Shows a box that nobody needs to answer for the program to go on; `closed` runs once it
    // has been closed, by the user or by close_all().
    virtual void show_without_waiting(BoxKind kind, const QString& title, const QString& text,
                                      std::function<void()> closed) = 0;
    // Closes every box that is open now, as if the user had dismissed it.
    virtual void close_all() = 0;
};

}  // namespace quillmere
