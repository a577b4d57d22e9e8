#pragma once

#include <QLabel>
#include <QTimer>

// A plain label that hides itself 2000 ms after each time it is shown; a
// new show starts the count again. Text and looks are the owner's.
class AutoHideLabel : public QLabel {
    Q_OBJECT

public:
    static constexpr int kHideDelayMs = 2000;

    explicit AutoHideLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    const QTimer &hideTimer() const { return hideTimer_; }

public slots:
    void startHide() { hide(); }

protected:
    void showEvent(QShowEvent *e) override;

private:
    QTimer hideTimer_;
};
