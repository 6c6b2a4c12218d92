#pragma once

#include "views/draggable_tile.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tarvik {

// What the date and location bucket panels share: a header with the kind's icon,
// its bold title and the sort button; an error line; and the list of tiles with
// its empty text. Each kind adds its own fields between the header and the list,
// and keeps no buckets of its own beyond what the home screen hands in.
class BucketPanel : public QWidget
{
    Q_OBJECT
public:
    void setSortAscending(bool ascending);

    QString errorText() const;
    QToolButton *sortButton() const { return m_sort; }
    QLabel *emptyLabel() const { return m_empty; }

Q_SIGNALS:
    void toggleSortRequested();

protected:
    // `kind` names the panel's sort button ("Date buckets sorted ascending"): both
    // panels have one.
    BucketPanel(const QString &title, const QString &kind, QWidget *parent);

    // A new theme redraws the icons drawn in its text colour.
    void changeEvent(QEvent *event) override;
    virtual void applyIcons() {}

    void setHeaderIcon(const QPixmap &icon);
    // The header row, for buttons after the sort button.
    QHBoxLayout *header() const { return m_header; }
    // The panel's column: the kind's fields go here, then addTileList().
    QVBoxLayout *column() const { return m_column; }
    QLabel *errorLabel() const { return m_error; }
    void setError(const QString &text);
    void addTileList(const QString &emptyText);

    // Replaces the tiles with one per bucket, each handing its remove button and
    // the files dropped on it to the panel's signals with its own bucket.
    template <class Tile, class Panel, class Bucket>
    QList<Tile *> makeTiles(Panel *panel, const QList<Bucket> &buckets,
                            void (Panel::*removed)(const Bucket &),
                            void (Panel::*dropped)(const Bucket &, const QStringList &))
    {
        QList<Tile *> tiles;
        QList<DraggableTile *> shown;
        for (const Bucket &bucket : buckets) {
            auto *tile = new Tile(bucket, m_list);
            connect(tile, &DraggableTile::removeClicked, panel,
                    [panel, removed, bucket] { (panel->*removed)(bucket); });
            connect(tile, &DraggableTile::filesDropped, panel,
                    [panel, dropped, bucket](const QStringList &paths) {
                        (panel->*dropped)(bucket, paths);
                    });
            tiles.append(tile);
            shown.append(tile);
        }
        showTiles(shown);
        return tiles;
    }

    // The "+" inside an entry field's right end.
    static QIcon plusIcon(const QColor &colour);

private:
    void showTiles(const QList<DraggableTile *> &tiles);

    QString m_kind;
    QLabel *m_icon = nullptr;
    QHBoxLayout *m_header = nullptr;
    QVBoxLayout *m_column = nullptr;
    QToolButton *m_sort = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QList<DraggableTile *> m_shown;
};

} // namespace tarvik
