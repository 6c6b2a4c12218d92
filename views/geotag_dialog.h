#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tarvik {

class GeotagState;
class TrackMapView;
class ZoneComboBox;

// "Place from Track": the zone of capture times without one, the camera offset
// (typed, or set by dragging a photo's pin onto the track), the max gap,
// "Replace existing positions", the preview table and the map with the track and
// the photos' pins; the selected row and its pin follow each other. Shows a
// GeotagState and hands every change to it. Accepted means apply.
class GeotagDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GeotagDialog(GeotagState &state, QWidget *parent = nullptr);

    QTableWidget *table() const { return m_table; }
    TrackMapView *map() const { return m_map; }
    QLineEdit *offsetField() const { return m_offset; }
    QSpinBox *maxGapBox() const { return m_maxGap; }
    QCheckBox *replaceBox() const { return m_replace; }
    ZoneComboBox *zoneBox() const { return m_zone; }
    QLabel *summaryLabel() const { return m_summary; }
    QPushButton *applyButton() const { return m_apply; }

private:
    void offsetEdited();
    void showState();
    void showSelection(int row);

    GeotagState &m_state;
    ZoneComboBox *m_zone = nullptr;
    QLineEdit *m_offset = nullptr;
    QSpinBox *m_maxGap = nullptr;
    QCheckBox *m_replace = nullptr;
    QLabel *m_summary = nullptr;
    QTableWidget *m_table = nullptr;
    TrackMapView *m_map = nullptr;
    QPushButton *m_apply = nullptr;
    bool m_trackShown = false;
};

} // namespace tarvik
