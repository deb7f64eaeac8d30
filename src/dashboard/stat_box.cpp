#include "dashboard/stat_box.h"

#include "dashboard/fitting_figure.h"
#include "dashboard/stat_box_accessible.h"
#include "ui/fonts.h"
#include "ui/make_label.h"
#include "ui/ocean.h"
#include "ui/widget_style.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillmere {
namespace {

constexpr int TITLE_WRAP_WIDTH = 125;
constexpr int FIGURE_PIXEL_SIZE = 18;
// The smallest size a long figure is drawn in: still readable at a glance.
constexpr int FIGURE_FLOOR_PIXEL_SIZE = 11;
// A figure shrunk to fit keeps this much of the box's background on either side.
constexpr int FIGURE_SIDE_MARGIN = 6;

QAccessibleInterface* stat_box_accessible(const QString& class_name, QObject* object) {
    auto* box = qobject_cast<StatBox*>(object);
    if (box == nullptr || class_name != QLatin1String(StatBox::staticMetaObject.className())) {
        return nullptr;
    }
    return new StatBoxAccessible(box);
}

}  // namespace

StatBox::StatBox(const QString& title, std::string_view color, const QString& figure,
                 QWidget* parent)
    : QFrame(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(stat_box_accessible);
        return true;
    }();
    (void)installed;
    setObjectName(QStringLiteral("stat_box"));
    setAccessibleName(title);
    // The three columns share the width equally whatever their figures: no box asks for width
    // of its own, and a long figure is drawn smaller instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(0);

    title_ = make_label(title, 9, false, ocean::text_dim, this);
    title_->setObjectName(QStringLiteral("stat_title"));
    title_->setWordWrap(true);
    title_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    title_->setMaximumWidth(TITLE_WRAP_WIDTH);
    // Stretches rather than an alignment flag centre it: an aligned item loses the height its
    // wrapped lines need.
    auto* title_row = new QHBoxLayout();
    title_row->addStretch(1);
    title_row->addWidget(title_, 100);
    title_row->addStretch(1);
    column->addLayout(title_row);
    column->addSpacing(4);

    figure_ =
        new FittingFigure(figure, ui_font(FIGURE_PIXEL_SIZE, true), FIGURE_FLOOR_PIXEL_SIZE, this);
    figure_->setContentsMargins(FIGURE_SIDE_MARGIN, 0, FIGURE_SIDE_MARGIN, 0);
    set_text_color(figure_, color);
    figure_->setObjectName(QStringLiteral("stat_value"));
    figure_->setAccessibleName(title);
    figure_->setAccessibleDescription(figure);
    // Across the whole box: the figure is centred as it is drawn.
    column->addWidget(figure_);
    // Both labels stay at the top when the box grows taller.
    column->addStretch(1);
}

QString StatBox::title() const {
    return title_->text();
}

void StatBox::set_figure(const QString& text) {
    if (text == figure_->text()) {
        return;
    }
    figure_->setText(text);
    figure_->setAccessibleDescription(text);
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

}  // namespace quillmere
