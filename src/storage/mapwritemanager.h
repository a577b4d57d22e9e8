#pragma once

#include <QObject>
#include <QTimer>

namespace Local {

// Gathers map changes into one write: a soon request writes 1000 ms after the
// first one, a fast request on the next turn of the event loop. GUI thread.
class MapWriteManager : public QObject {
    Q_OBJECT

public:
    MapWriteManager();

    void writeMap(bool fast);
    bool isPending() const { return timer_.isActive(); }
    void cancel() { timer_.stop(); }

public slots:
    void mapWriteTimeout();

private:
    QTimer timer_;
};

}  // namespace Local
