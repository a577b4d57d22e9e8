#pragma once

#include <QWidget>

class QScrollBar;

// A thin overlay scroll bar over the attention list that mirrors the view's
// hidden vertical bar: drawn only while woken by a scroll, hover, press,
// focus loss or show, and faded 1 s after the last wake. GUI thread.
class HistoryTreeScrollerBar : public QWidget {
    Q_OBJECT

public:
    // The source bar is not owned.
    HistoryTreeScrollerBar(QScrollBar* source, QWidget* parent);

    int thumbTop() const { return thumbTop_; }
    int thumbHeight() const { return thumbHeight_; }
    bool faded() const { return faded_; }

    // Shows the bar until 1 s after the last wake.
    void wake();

public slots:
    void onValueChanged(int value);
    void onRangeChanged(int minimum, int maximum);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    void stopHideTimer();

    QScrollBar* source_;
    bool hovered_ = false;
    bool pressed_ = false;
    int dragStartY_ = 0;
    int dragStartValue_ = 0;
    int hideTimer_ = 0;
    int value_ = 0;
    int minimum_ = 0;
    int maximum_ = 0;
    int thumbTop_ = 0;
    int thumbHeight_ = 0;
    bool faded_ = true;
};
