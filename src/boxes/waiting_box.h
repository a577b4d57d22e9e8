#pragma once

#include "boxes/abstract_box.h"

class WaitingLabel;

// A box with a waiting animation while a long task (a history export)
// runs; emitting exportHistoryFinish closes it. Escape does not close it,
// so the task's end is what the user sees.
class WaitingBox : public AbstractBox {
    Q_OBJECT

public:
    explicit WaitingBox(const QString &text = QString());

    WaitingLabel *label() const { return label_; }

signals:
    void exportHistoryFinish();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    WaitingLabel *label_;
};
