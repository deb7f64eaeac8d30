#pragma once

class QLayout;
class QWidget;

namespace quillmere {

// The settings form's rows, one below another in the order they are added, so that the order of
// the calls that build the form is its order on screen. The rows go into the body's grid layout.
class FormRows {
  public:
    explicit FormRows(QWidget* body) : body_(body) {}

    // The form's scrolling content: the parent of the rows' widgets.
    QWidget* body() const { return body_; }
    // No row is placed yet: the next one is the top of the form.
    bool empty() const { return next_row_ == 0; }
    // Places `row` below the rows placed so far.
    void add(QLayout* row);
    // A stretch below the last row, so that the rows keep their natural heights at the top of a
    // panel taller than the form.
    void end();

  private:
    QWidget* body_;
    int next_row_ = 0;
};

}  // namespace quillmere
