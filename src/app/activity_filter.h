#pragma once

#include <QObject>

// Watches every event of the process for signs of the user: key presses,
// mouse moves and widgets being shown count as activity for the away
// presence. Every event passes on.
class EventFilterForKeys : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
