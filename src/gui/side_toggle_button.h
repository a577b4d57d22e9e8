#pragma once

#include <QColor>
#include <QWidget>

// A tab-shaped arrow button at the side of the conference window: direction
// 0 bulges right with its arrow pointing right, 2 is its mirror; other
// directions show only the background.
class SideToggleBtn : public QWidget {
    Q_OBJECT

public:
    SideToggleBtn(QWidget *parent, int direction, const QColor &background);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    int direction_;
    QColor background_;
};
