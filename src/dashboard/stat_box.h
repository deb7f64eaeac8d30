#pragma once

#include <QFrame>
#include <QString>

#include <string_view>

class QLabel;

namespace quillmere {

class FittingFigure;

// One stat box of the dashboard: its title over its figure. Assistive technology reads it as
// one item, the title and the figure together, instead of the two labels inside it.
class StatBox : public QFrame {
    Q_OBJECT
  public:
    // `title` as displayed; `figure` is the figure's text before the first update.
    StatBox(const QString& title, std::string_view color, const QString& figure,
            QWidget* parent = nullptr);

    QString title() const;
    FittingFigure* figure() const { return figure_; }
    // The figure changed; assistive technology hears of it.
    void set_figure(const QString& text);

  private:
    QLabel* title_ = nullptr;
    FittingFigure* figure_ = nullptr;
};

}  // namespace quillmere
