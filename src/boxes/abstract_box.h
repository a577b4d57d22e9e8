#pragma once

#include "boxes/layered_widget.h"

#include <QPixmap>
#include <QPointer>
#include <QVector>

class QPainter;

// A box of the window's layer: a white panel of a fixed width that fades in
// and out as one picture. Subclasses build their children, size themselves
// (setMaxHeight) and call prepareSnapshot last; while the picture shows, the
// children are hidden.
class AbstractBox : public LayeredWidget {
    Q_OBJECT

public:
    explicit AbstractBox(int width = -1);

    void stepAppearance(double progress) override;
    void beginHiding() override;
    void fitToParent() override;

    // The box's height, never taller than its layer leaves room for.
    void setMaxHeight(int maxHeight);
    // Takes the picture the show animation fades in.
    void prepareSnapshot();

    bool hiding() const { return hiding_; }
    double opacity() const { return opacity_; }

public slots:
    // Escape and the close buttons ask for it; the box closes.
    virtual void onCloseRequested();

protected:
    virtual void hideChildWidgets();
    virtual void showChildWidgets();
    // Paints the fading picture and answers true while it shows, else the
    // plain background and false; subclasses paint their own parts after a
    // false.
    bool paintBackground(QPainter &p);
    // The coloured band with the box's title across its top, as tall as
    // baseBoxTitleHeight; the title is shown as it stands.
    void paintTitle(QPainter &p, const QString &title);
    // The confirm button at the bottom right, the cancel one left of it.
    void placeButtons(QWidget *confirm, QWidget *cancel);

    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QPixmap snapshot_;
    QVector<QPointer<QWidget>> hiddenChildren_;
    double opacity_ = 1.;
    bool hiding_ = false;
    int maxHeight_ = 0;
};
