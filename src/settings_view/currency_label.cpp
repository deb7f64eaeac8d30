/*
 * Creates currency labels and registers with Qt, once per process, the factory that gives them
 * their accessible interface.
 */
#include "settings_view/currency_label.h"

#include "settings_view/currency_accessible.h"

#include <QAccessible>
#include <QCoreApplication>

namespace quillmere {
namespace {

QAccessibleInterface* currency_accessible(const QString& class_name, QObject* object) {
    auto* label = qobject_cast<CurrencyLabel*>(object);
    // Null tells Qt that this factory does not serve the object, so it can try others.
    if (label == nullptr ||
        class_name != QLatin1String(CurrencyLabel::staticMetaObject.className())) {
        return nullptr;
    }
    return new CurrencyAccessible(label);
}

}  // namespace

CurrencyLabel::CurrencyLabel(const QString& code, QWidget* parent) : QLabel(code, parent) {
    // The static initializer runs for the first label only, so later ones do not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(currency_accessible);
        return true;
    }();
    (void)installed;
    setTextFormat(Qt::PlainText);
    setAccessibleName(QCoreApplication::translate("Settings", "Currency"));
}

}  // namespace quillmere
