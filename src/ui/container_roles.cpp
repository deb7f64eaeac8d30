#include "ui/container_roles.h"

#include <QAccessibleWidget>
#include <QFrame>
#include <QVariant>

namespace quillmere {
namespace {

constexpr const char* ROLE_PROPERTY = "quillmere_container_role";

QAccessibleInterface* container_accessible(const QString& class_name, QObject* object) {
    auto* frame = qobject_cast<QFrame*>(object);
    // Subclasses with an interface of their own (labels, scroll areas...) are answered under
    // their own class names before the search comes up to QFrame's.
    if (frame == nullptr || frame->isWindow() ||
        class_name != QLatin1String(QFrame::staticMetaObject.className())) {
        return nullptr;
    }
    const QVariant role = frame->property(ROLE_PROPERTY);
    return new QAccessibleWidget(
        frame, role.isValid() ? static_cast<QAccessible::Role>(role.toInt()) : QAccessible::Pane);
}

}  // namespace

void use_container_roles() {
    static const bool installed = [] {
        QAccessible::installFactory(container_accessible);
        return true;
    }();
    (void)installed;
}

void set_container_role(QFrame* frame, QAccessible::Role role) {
    use_container_roles();
    frame->setProperty(ROLE_PROPERTY, static_cast<int>(role));
}

}  // namespace quillmere
