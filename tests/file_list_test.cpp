#include "views/file_list.h"
#include "views/file_list_model.h"
#include "views/file_table_view.h"

#include <QHeaderView>
#include <QTest>

class FileListTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Inside a layout the table's viewport is sized after the list itself; the
    // columns must follow the viewport's final width, not the width it had first.
    void columnsFillTheViewportOnceShownInALayout()
    {
        QWidget window;
        auto *list = new FileList(&window);
        window.resize(1000, 600);
        list->setGeometry(0, 0, 1000, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QHeaderView *header = list->table()->horizontalHeader();
        const int viewport = list->table()->viewport()->width();
        QTRY_VERIFY(header->sectionSize(FileListModel::NameColumn) > 0);
        int total = 0;
        for (int c = 0; c < FileListModel::ColumnCount; ++c)
            total += header->sectionSize(c);
        QVERIFY2(total >= viewport - 4 && total <= viewport,
                 qPrintable(QStringLiteral("%1 of %2").arg(total).arg(viewport)));

        list->setGeometry(0, 0, 700, 600);
        QTRY_COMPARE(list->table()->viewport()->width() < viewport, true);
        total = 0;
        for (int c = 0; c < FileListModel::ColumnCount; ++c)
            total += header->sectionSize(c);
        QVERIFY(total <= list->table()->viewport()->width());
    }
};

QTEST_MAIN(FileListTest)
#include "file_list_test.moc"
