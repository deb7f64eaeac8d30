#pragma once

#include <QLabel>
#include <QStringList>

namespace quillmere {

// A line of parts joined by a separator. Where the label is too narrow for the whole line it
// breaks between parts only, dropping the separator there, so no part is ever split.
class SummaryLabel : public QLabel {
    Q_OBJECT
  public:
    explicit SummaryLabel(QString separator, QWidget* parent = nullptr);

    // The lines the text takes at a width of the label's contents.
    QStringList lines_for(int content_width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString separator_;
};

}  // namespace quillmere
