#pragma once

#include "models/gps_location.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace tarvik {

class HomeState;

// The folder on a map, without a widget: every listed photo that has a position
// is a pin, read off the UI thread whenever the listing or a photo changes. A
// pin chosen selects its row in the list.
class FolderMapState : public QObject
{
    Q_OBJECT
public:
    struct Pin
    {
        QString path;
        GpsLocation position;
    };

    explicit FolderMapState(HomeState &state, QObject *parent = nullptr);

    // Reads the positions of the listed photos again; the answer of an older
    // reading is dropped.
    QCoro::Task<> refresh();
    bool isLoading() const { return m_loading; }
    const QList<Pin> &pins() const { return m_pins; }
    // The pin's photo becomes the selection.
    void selectPin(int index);
    // The pin of the first selected photo, or -1.
    int selectedPin() const;

Q_SIGNALS:
    void changed();

private:
    HomeState &m_state;
    QList<Pin> m_pins;
    bool m_loading = false;
    quint64 m_generation = 0;
};

} // namespace tarvik
