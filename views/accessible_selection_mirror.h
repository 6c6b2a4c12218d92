#pragma once

#include <QObject>

class QAbstractItemModel;
class QAbstractItemView;

namespace tarvik {

// The file list keeps its selection in the model (a role the rows paint), and its
// view takes no selection of its own; screen readers ask the view's selection
// model which rows are selected. This copies the model's selection there.
class AccessibleSelectionMirror : public QObject
{
    Q_OBJECT
public:
    // `selectedRole` is the model's role that says a row is selected.
    AccessibleSelectionMirror(QAbstractItemView *view, int selectedRole);

private:
    void mirror();

    QAbstractItemView *m_view;
    int m_selectedRole;
};

} // namespace tarvik
