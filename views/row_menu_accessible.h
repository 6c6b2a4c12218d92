#pragma once

#include <QAccessibleWidget>

class QMenu;
class QWidget;

namespace tarvik {

// Qt leaves pop-up menus out of the accessibility tree: a screen reader walking
// the window from the top never finds a context menu. A widget made a menu host
// lists the menus it opens (its direct QMenu children that are shown) after its
// own children, so they and their items can be found, read and pressed.
class RowMenuAccessible : public QAccessibleWidget
{
public:
    explicit RowMenuAccessible(QWidget *host);

    // Makes `host` list its open menus. Call it before anything asks for the
    // host's accessible interface (first thing in its constructor): Qt keeps the
    // first interface made for a widget.
    static void hostMenusOf(QWidget *host);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

private:
    QList<QMenu *> openMenus() const;
};

} // namespace tarvik
