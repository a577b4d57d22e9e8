#pragma once

#include "style/style_color.h"
#include "style/style_font.h"

#include <QApplication>
#include <QCommonStyle>
#include <QEvent>
#include <QLineEdit>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <functional>

class QContextMenuEvent;
class QEvent;
class QKeyEvent;
class QMenu;
class QWidget;

// The widget style of the one-line inputs: no frame or panel, and the text
// rectangle the input's own margins give (each reduced by 2 pixels at the
// sides and 1 at the top and bottom). T names its margins through
// T::styleTextMargins(). One instance per input class, made on first use and
// owned by the application object.
template <typename T>
class InputStyle : public QCommonStyle {
public:
    void drawPrimitive(PrimitiveElement, const QStyleOption *, QPainter *, const QWidget *) const override {}

    QRect subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const override {
        if (element == SE_LineEditContents) {
            if (const T *input = qobject_cast<const T *>(widget)) {
                return input->rect().marginsRemoved(input->styleTextMargins() - QMargins(2, 1, 2, 1));
            }
        }
        return QCommonStyle::subElementRect(element, option, widget);
    }

    static InputStyle *instance() {
        static QPointer<InputStyle> style;
        if (!style) {
            style = new InputStyle;
            style->setParent(qApp);
        }
        return style;
    }
};

// The touch gesture of the text inputs: a touch held at least the platform's
// start-drag time and released without moving the start-drag distance opens
// the context menu at the touch point; a short tap or a moved touch does not.
class InputTouchGesture : public QObject {
public:
    using OpenMenu = std::function<void(QContextMenuEvent *)>;
    InputTouchGesture(QWidget *input, OpenMenu openMenu);

    static bool isTouchEvent(const QEvent *e);
    // Runs for the touch events of a touch screen and answers whether it
    // did (the input then passes the event on to its own handling and
    // accepts it, so the whole touch comes to the input: a tap then places
    // the cursor as a click does).
    bool handle(QEvent *e);

    bool pressed() const { return press_; }

private:
    void onTimer() { rightButton_ = true; }
    void reset();

    QWidget *input_;
    OpenMenu openMenu_;
    QTimer timer_;
    bool press_ = false;
    bool rightButton_ = false;
    bool move_ = false;
    QPoint start_;
};

// A widget's standard context menu in the toolkit's popup look at the
// event's global position; the popup owns the menu and deletes itself once
// hidden. Nothing for a null menu.
void popupStandardMenu(QMenu *menu, QContextMenuEvent *e);

// What the toolkit's one-line inputs share: no size of their own choosing,
// the touch gesture, the context menu in the popup look, the input keys and
// the signals by which they report intent to their owner.
class InputLineEdit : public QLineEdit {
    Q_OBJECT

public:
    InputLineEdit(const QString &value, QWidget *parent);

    // Leaves Up and Down to the parent (the chat list's search field).
    void setCustomUpDown(bool custom) { customUpDown_ = custom; }

    // Layouts keep the size the constructor gave.
    QSize sizeHint() const override { return size(); }
    QSize minimumSizeHint() const override { return size(); }

signals:
    // The accepted text differs from the one before.
    void changed();
    void cancelled();
    void submitted(bool ctrlShiftEnter);
    void focused();
    void blurred();

protected:
    bool event(QEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

    // The size, font, alignment and text colour of the style, the frameless
    // widget style of the class, no margins of the line edit's own, and the
    // main window's global menu following the selection.
    void applyInputLook(QSize size, const StyleFont &font, int align, const StyleColor &textColor, QStyle *style);
    // Password echo, and no input methods that could see the typing.
    void usePasswordEcho();

    // The first half of the input keys: the line edit handles the key unless
    // it is Up or Down with custom Up and Down set.
    void passKeyToLineEdit(QKeyEvent *e);
    // The second half: Escape emits cancelled (first leaving the event
    // unaccepted for the parent when asked), Return and Enter emit
    // submitted with whether Ctrl (or Meta) and Shift were held.
    void emitKeySignals(QKeyEvent *e, bool escapeToParent);

private:
    bool customUpDown_ = false;
    InputTouchGesture touch_;
};
