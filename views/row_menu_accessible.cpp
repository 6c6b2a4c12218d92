/*
 * Adds a widget's visible pop-up menus to its accessible children. hostMenusOf() marks the widget,
 * the factory answers for marked widgets, and the child methods number the base class's children
 * first and the open menus after them.
 */
#include "views/row_menu_accessible.h"

#include <QMenu>
#include <QWidget>

namespace tarvik {

namespace {

const char *const kHostProperty = "tarvikHostsMenus";

QAccessibleInterface *menuHostFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && widget->property(kHostProperty).toBool())
        return new RowMenuAccessible(widget);
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

} // namespace

RowMenuAccessible::RowMenuAccessible(QWidget *host) : QAccessibleWidget(host) {}

void RowMenuAccessible::hostMenusOf(QWidget *host)
{
    // The factory is installed once per process; the property is set on each host.
    static const bool installed = [] {
        QAccessible::installFactory(menuHostFactory);
        return true;
    }();
    Q_UNUSED(installed);
    host->setProperty(kHostProperty, true);
}

QList<QMenu *> RowMenuAccessible::openMenus() const
{
    QList<QMenu *> open;
    for (QMenu *menu : widget()->findChildren<QMenu *>(Qt::FindDirectChildrenOnly)) {
        if (menu->isVisible())
            open.append(menu);
    }
    return open;
}

int RowMenuAccessible::childCount() const
{
    return QAccessibleWidget::childCount() + int(openMenus().size());
}

QAccessibleInterface *RowMenuAccessible::child(int index) const
{
    const int own = QAccessibleWidget::childCount();
    if (index < own)
        return QAccessibleWidget::child(index);
    // The list is built afresh on each call. With three own children, index 3 is the first open
    // menu.
    const QList<QMenu *> menus = openMenus();
    if (index - own >= menus.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(menus.at(index - own));
}

int RowMenuAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (child) {
        // An object that is no QMenu casts to null, is not found, and goes to the base class.
        const qsizetype menu = openMenus().indexOf(qobject_cast<QMenu *>(child->object()));
        if (menu >= 0)
            return QAccessibleWidget::childCount() + int(menu);
    }
    return QAccessibleWidget::indexOfChild(child);
}

} // namespace tarvik
