#pragma once

#include "gui/kwidget.h"

// An inner widget of a ScrollArea painted in two parts: its own rectangle
// inside the viewport, and a strip as wide as the vertical bar painted by a
// companion under the bar, so the content continues beneath the overlay.
class SplittedWidget : public KWidget {
    Q_OBJECT

public:
    explicit SplittedWidget(QWidget *parent = nullptr) : KWidget(parent) {}

    // Paints `region` in content coordinates: the content is width() +
    // otherPartWidth() wide, the strip is its rightmost otherPartWidth().
    virtual void paintPart(QPainter &p, const QRegion &region, bool paintingOther) = 0;

    int otherPartWidth() const { return otherPartWidth_; }
    void setOtherPartWidth(int width) { otherPartWidth_ = width; }

    // Repaints r here and asks for the strip's part of it; x is ignored
    // (callers pass 0).
    void updateRtlAware(const QRect &r);
    void updateRtlAware(int x, int y, int w, int h);

signals:
    void resizeOther();
    void updateOther(const QRect &r);
    void updateOther(const QRegion &r);

public slots:
    void update();

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    int otherPartWidth_ = 0;
};

// The companion under the vertical bar: paints the strip of the area's inner
// SplittedWidget.
class SplittedWidgetOther : public KWidget {
public:
    explicit SplittedWidgetOther(QWidget *area);

protected:
    void paintEvent(QPaintEvent *e) override;
};
