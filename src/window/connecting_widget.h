#pragma once

#include "gui/sprite_shadow.h"

#include <QPixmap>
#include <QWidget>

// The strip at the bottom left of the main window that tells what the
// session is doing while it is not ready: a shadow along its top, then a
// body with the connecting icon and the state text.
class ConnectingWidget : public QWidget {
public:
    ConnectingWidget(QWidget *parent, const QString &text);

    // Keeps the width; the height is the shadow's and the body's.
    void setText(const QString &text);
    const QString &text() const { return text_; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    int shadowHeight() const;

    SpriteShadow shadow_;
    QPixmap icon_;
    QRect iconRect_;
    QString text_;
};
