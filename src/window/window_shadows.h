#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>

// The shadow of the main window as four layered strip windows around it
// (0 top, 1 right, 2 bottom, 3 left), painted from a small corner picture
// of the style tables: the corner's alpha is 255 minus its blue value, and
// every alpha written is at least 1 so that each pixel of a strip takes the
// mouse. A resize repaints only what changed of a strip; the strip bitmaps
// start as large as the desktop and only grow, by doubling. On Linux the
// compositor draws window shadows and none of this is made.
class ShadowWindowSystem {
public:
    virtual ~ShadowWindowSystem() = default;
    // The main window exists and has its native handle.
    virtual bool mainWindowReady() const = 0;
    virtual QRect mainWindowRect() const = 0;
    // False until the first show.
    virtual bool positionReady() const = 0;
    virtual bool createStrip(int index) = 0;
    virtual void destroyStrip(int index) = 0;
    // Shows the top-left part of the bitmap over the screen rectangle.
    virtual void showStrip(int index, const QRect &screenRect, const QImage &bitmap) = 0;
    virtual void moveStrip(int index, const QPoint &topLeft) = 0;
    virtual void hideStrips() = 0;
    virtual void showStripsBehindMain() = 0;
    virtual void restackStripsBehindMain() = 0;
    virtual int lastError() const = 0;
};

// The position record of a native move (WINDOWPOS): the flags say which
// parts hold.
struct ShadowWindowPos {
    enum Flag { NoSize = 0x1, NoMove = 0x2, NoOwnerZOrder = 0x200 };
    int x = 0, y = 0, cx = 0, cy = 0;
    unsigned flags = 0;
};

class WindowShadows {
public:
    enum Strip { Top = 0, Right = 1, Bottom = 2, Left = 3 };

    explicit WindowShadows(ShadowWindowSystem &system) : system_(system) {}
    ~WindowShadows();

    // The corner picture (square, at least as wide as 2 pixels), the shadow
    // shift and the minimum and available size of the desktop.
    bool create(const QImage &corner, int shift, const QColor &color, const QSize &minimum, const QSize &available);
    void setColor(const QColor &color);
    // changes: 1 moved, 2 resized, 4 shown, 8 hidden; 16 alone restacks.
    void update(int changes, const ShadowWindowPos *position = nullptr);
    void destroy();

    // The hit-test result of a press on a strip at the screen row.
    int hitTest(int strip, int screenY) const;

    const QByteArray &colors() const { return colors_; }
    const QByteArray &alphas() const { return alphas_; }
    int size() const { return size_; }
    int maxWidth() const { return maxWidth_; }
    int maxHeight() const { return maxHeight_; }
    const QImage &bitmap(int strip) const { return bitmaps_[strip]; }
    QRect rect() const { return QRect(x_, y_, w_, h_); }
    bool hidden() const { return hidden_; }

private:
    int color(int row, int column) const { return quint8(colors_[row * meta_ + column]); }
    void put(int strip, int x, int y, int alpha);
    void fill(int strip, const QRect &rect, int alpha);
    void base(int strip, const QRect &rect) { fill(strip, rect, quint8(alphas_[0])); }
    void paintCorners(bool horizontal, bool vertical);
    void paintHorizontalEnds(int width);
    void paintVerticalEnds(int height);
    QImage newBitmap(int strip) const;
    bool exists() const { return created_; }

    ShadowWindowSystem &system_;
    int full_ = 0, shift_ = 0, meta_ = 0, size_ = 0;
    QByteArray colors_, alphas_;
    QColor color_;
    bool hidden_ = true;
    bool created_ = false;
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
    int maxWidth_ = 0, maxHeight_ = 0;
    QImage bitmaps_[4];
};
