#pragma once

#include "gui/animation.h"
#include "gui/button.h"
#include "gui/image_button.h"
#include "style/style_records.h"

#include <QPixmap>

#include <functional>

class KWindow;

// A text-and-icon button of the title bar whose colour follows the hover,
// with a highlight level the title bar's pulse sets from outside.
class SysBtn : public Button, public Animated {
    Q_OBJECT

public:
    SysBtn(QWidget* parent, const SysButtonStyle& st, const QString& text = QString(),
           const QPixmap& picture = QPixmap());
    ~SysBtn() override;

    QString text() const { return text_; }
    void setText(const QString& text);
    void setSysBtnStyle(const SysButtonStyle& st);
    // 0 to 1: the colour moves toward the hover colour.
    void setOverLevel(double level);
    // The colour the icon and text are painted in.
    QColor paintColor() const;
    bool step(double ms) override;

public slots:
    void onStateChange(int oldState, ButtonStateChangeSource source);
    virtual void onClick() {}

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int iconWidth() const;
    int iconHeight() const;
    void resizeToText();

    SysButtonStyle st_;
    AnimatedColor color_;
    QPixmap picture_;
    double overLevel_ = 0.;
    QString text_;
};

// Locks the window now; on the lock screen it submits the entry.
class LockBtn : public SysBtn {
    Q_OBJECT

public:
    LockBtn(QWidget* parent, KWindow* window);

public slots:
    void onClick() override;

private:
    KWindow* window_;
};

// Quits for the update that is ready, or restarts for the new scale.
class UpdateBtn : public SysBtn {
    Q_OBJECT

public:
    explicit UpdateBtn(QWidget* parent);

public slots:
    void onClick() override;
};

// The window's minimize, maximize, restore and close: a picture that acts
// on the window when clicked.
class WindowButton : public ImageButton {
    Q_OBJECT

public:
    // name is the picture's name among the art pictures.
    WindowButton(QWidget* parent, const QString& name, std::function<void()> action);

private:
    std::function<void()> action_;
};
