#pragma once

#include "app/media_pictures_table.h"

#include <QFrame>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

// A picture button of the capture's toolbar and panels: borderless, a
// pointing hand under the mouse, a light cover while checked.
class IconButton : public QPushButton {
    Q_OBJECT

public:
    IconButton(const QPixmap& picture, const QSize& size, QWidget* parent = nullptr);

protected:
    void enterEvent(QEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
};

// The sunken line between the toolbar's groups of buttons.
class SplitterLine : public QFrame {
    Q_OBJECT

public:
    explicit SplitterLine(int height, QWidget* parent = nullptr);
};

// The toolbar beside a capture's selection: the rectangle, ellipse, pen and
// text tools (at most one checked), then undo, collect, save, cancel and
// confirm. The capture window places and shows it.
class ScreenShotBar : public QWidget {
    Q_OBJECT

public:
    explicit ScreenShotBar(QWidget* parent);

    // Enabled by the capture window while something can be undone.
    IconButton* undoButton() const { return undo_; }
    IconButton* penButton() const { return pen_; }
    IconButton* rectButton() const { return rect_; }
    IconButton* ellipseButton() const { return ellipse_; }
    IconButton* textButton() const { return text_; }
    IconButton* collectButton() const { return collect_; }
    IconButton* saveButton() const { return save_; }
    IconButton* refuseButton() const { return refuse_; }
    IconButton* confirmButton() const { return confirm_; }

signals:
    void shotConfirmed();
    void shotRefused();
    void shotSave();
    void shotPainting(bool on);
    void shotPaintUndo();
    void shotRect(bool on);
    void shotEllipse(bool on);
    void shotText(bool on);
    void shotCollect();

public slots:
    void onPainting(bool checked);
    void onEllipse(bool checked);
    void onRect(bool checked);
    void onText(bool checked);

protected:
    void enterEvent(QEvent* e) override;

private:
    // Unchecks the other tools first, so that the window hears the old tool
    // switch off before the new one switches on.
    void uncheckOtherTools(IconButton* button);

    IconButton* undo_;
    IconButton* pen_;
    IconButton* rect_;
    IconButton* ellipse_;
    IconButton* text_;
    IconButton* collect_;
    IconButton* save_;
    IconButton* refuse_;
    IconButton* confirm_;
};

// The slot's picture as the media set-up loaded it; empty before that.
QPixmap screenShotPicture(App::MediaPicture slot);
