/*
 * Keeps a view's selection model equal to the rows whose role in the model is true. The
 * constructor gives the view a style that leaves out the selected look, connects one slot to the
 * model's change signals and runs it once for the rows already there. Data flows one way, from the
 * model to the view's selection.
 */
#include "views/accessible_selection_mirror.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QProxyStyle>
#include <QStyleOption>

namespace tarvik {

namespace {

// The rows paint their own selection: the style must not paint the mirrored one
// again under them.
class UnpaintedSelectionStyle : public QProxyStyle
{
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if ((element == PE_PanelItemViewRow || element == PE_PanelItemViewItem)
            && (option->state & State_Selected)) {
            if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option)) {
                // The option is const, so the flag is cleared on a copy; the other state flags
                // still reach the base style.
                QStyleOptionViewItem plain = *item;
                plain.state &= ~State_Selected;
                QProxyStyle::drawPrimitive(element, &plain, painter, widget);
                return;
            }
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

} // namespace

AccessibleSelectionMirror::AccessibleSelectionMirror(QAbstractItemView *view, int selectedRole)
    : QObject(view), m_view(view), m_selectedRole(selectedRole)
{
    auto *style = new UnpaintedSelectionStyle;
    // setStyle() takes no ownership, so the view is made the parent and deletes the style.
    style->setParent(view);
    view->setStyle(style);
    // The view must have its model by now, as the signals are taken from this one.
    QAbstractItemModel *model = view->model();
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                // An empty role list means that any role may have changed.
                if (roles.isEmpty() || roles.contains(m_selectedRole))
                    mirror();
            });
    connect(model, &QAbstractItemModel::modelReset, this, &AccessibleSelectionMirror::mirror);
    connect(model, &QAbstractItemModel::layoutChanged, this, &AccessibleSelectionMirror::mirror);
    connect(model, &QAbstractItemModel::rowsInserted, this, &AccessibleSelectionMirror::mirror);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &AccessibleSelectionMirror::mirror);
    mirror();
}

void AccessibleSelectionMirror::mirror()
{
    QAbstractItemModel *model = m_view->model();
    QItemSelectionModel *selection = m_view->selectionModel();
    if (!model || !selection)
        return;
    QItemSelection rows;
    const int lastColumn = model->columnCount() - 1;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (!model->index(row, 0).data(m_selectedRole).toBool())
            continue;
        // Neighbouring rows join one range, so a folder selected whole is one.
        const int first = row;
        // With rows 2, 3 and 4 selected, one range from 2 to 4 is added; `row` then stands at 4
        // and the outer loop goes on at 5.
        while (row + 1 < model->rowCount()
               && model->index(row + 1, 0).data(m_selectedRole).toBool())
            ++row;
        rows.select(model->index(first, 0), model->index(row, lastColumn));
    }
    // An equal selection is left alone, so a change that does not alter the ranges sends no
    // selection signals.
    if (rows != selection->selection())
        selection->select(rows, QItemSelectionModel::ClearAndSelect);
}

} // namespace tarvik
