#pragma once

#include "gui/animation.h"
#include "gui/sprite_shadow.h"

#include <QList>
#include <QWidget>

class LayeredWidget;
class LayerOwner;

// The window's layer: covers the whole window, dims what lies below and
// shows one box at a time. Boxes stacked over the visible one come back in
// turn as the top one closes; the last one closing fades the layer out.
// The layer owns its boxes and deletes them later from the event loop.
class BackgroundWidget : public QWidget, public Animated {
    Q_OBJECT

public:
    BackgroundWidget(QWidget *window, LayerOwner *owner, LayeredWidget *box, bool drawShadow);
    ~BackgroundWidget() override;

    // The show animation at its end at once.
    void finishAppearance();
    // Stacks the box over the visible one, shown without its own animation.
    void replaceInner(LayeredWidget *box);
    // Takes the box out without deleting it; when it was the visible one
    // the box below comes back, or the layer closes.
    void releaseBox(LayeredWidget *box);
    // Whether the visible box covers the global rectangle.
    bool contentOverlapped(const QRect &globalRect) const;

    void setModal(bool modal);
    bool modal() const { return modal_; }
    bool hiding() const { return hiding_; }
    double dim() const { return dim_.current; }
    bool drawsShadow() const { return drawShadow_; }
    LayeredWidget *box() const { return box_; }
    const QList<LayeredWidget *> &hiddenBoxes() const { return hidden_; }

    bool step(double ms) override;

public slots:
    void onClose();
    bool onInnerClose();
    void boxDestroyed(QObject *obj);

protected:
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void adopt(LayeredWidget *box);
    void showAgain(LayeredWidget *box);

    LayerOwner *owner_;
    LayeredWidget *box_ = nullptr;
    QList<LayeredWidget *> hidden_;
    anim::fvalue dim_;
    SpriteShadow shadow_;
    bool hiding_ = false;
    bool modal_ = false;
    bool drawShadow_ = true;
};
