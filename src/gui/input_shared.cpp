#include "gui/input_shared.h"

#include "gui/gui_hooks.h"
#include "gui/popup_menu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTouchEvent>

InputTouchGesture::InputTouchGesture(QWidget *input, OpenMenu openMenu)
    : input_(input), openMenu_(std::move(openMenu)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &InputTouchGesture::onTimer);
}

void InputTouchGesture::reset() {
    timer_.stop();
    press_ = rightButton_ = move_ = false;
}

bool InputTouchGesture::isTouchEvent(const QEvent *e) {
    const auto type = e->type();
    return type == QEvent::TouchBegin || type == QEvent::TouchUpdate || type == QEvent::TouchEnd ||
           type == QEvent::TouchCancel;
}

bool InputTouchGesture::handle(QEvent *e) {
    const auto type = e->type();
    auto *touch = static_cast<QTouchEvent *>(e);
    if (!touch->device() || touch->device()->type() != QTouchDevice::TouchScreen) {
        return false;
    }
    const auto points = touch->touchPoints();
    switch (type) {
    case QEvent::TouchBegin:
        if (press_ || points.isEmpty()) {
            return true;
        }
        timer_.start(QApplication::startDragTime());
        press_ = true;
        rightButton_ = move_ = false;
        start_ = points.front().screenPos().toPoint();
        break;
    case QEvent::TouchUpdate:
        if (press_ && !points.isEmpty() && !move_) {
            if ((points.front().screenPos().toPoint() - start_).manhattanLength() >=
                QApplication::startDragDistance()) {
                move_ = true;
            }
        }
        break;
    case QEvent::TouchEnd:
        if (!press_) {
            return true;
        }
        if (!move_ && rightButton_) {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, input_->mapFromGlobal(start_), start_);
            openMenu_(&menu);
        } else if (!move_) {
            // The input takes the whole touch, so a tap places the cursor as
            // a click would.
            const QPoint local = input_->mapFromGlobal(start_);
            QMouseEvent press(QEvent::MouseButtonPress, local, start_, Qt::LeftButton, Qt::LeftButton, {});
            QMouseEvent release(QEvent::MouseButtonRelease, local, start_, Qt::LeftButton, Qt::NoButton, {});
            QApplication::sendEvent(input_, &press);
            QApplication::sendEvent(input_, &release);
        }
        reset();
        break;
    default: // TouchCancel
        press_ = false;
        timer_.stop();
        break;
    }
    return true;
}

InputLineEdit::InputLineEdit(const QString &value, QWidget *parent)
    : QLineEdit(value, parent), touch_(this, [this](QContextMenuEvent *e) { contextMenuEvent(e); }) {
    setAttribute(Qt::WA_AcceptTouchEvents);
}

bool InputLineEdit::event(QEvent *e) {
    // Members are gone while the widget's own destructor still sends events.
    if (InputTouchGesture::isTouchEvent(e) && touch_.handle(e)) {
        QLineEdit::event(e);
        e->accept();
        return true;
    }
    return QLineEdit::event(e);
}

void InputLineEdit::applyInputLook(QSize size, const StyleFont &font, int align, const StyleColor &textColor,
                                   QStyle *style) {
    resize(size);
    if (!font.isNull()) {
        setFont(font->font);
    }
    setAlignment(Qt::Alignment(align));
    QPalette p(palette());
    if (!textColor.isNull()) {
        p.setColor(QPalette::Text, textColor.color());
    }
    setPalette(p);
    connect(this, &QLineEdit::selectionChanged, this, [] { updateGlobalMenu(); });
    setStyle(style);
    QLineEdit::setTextMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
}

void InputLineEdit::usePasswordEcho() {
    setEchoMode(QLineEdit::Password);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void popupStandardMenu(QMenu *menu, QContextMenuEvent *e) {
    if (menu) {
        (new PopupMenu(menu))->popup(e->globalPos());
    }
}

void InputLineEdit::contextMenuEvent(QContextMenuEvent *e) {
    popupStandardMenu(createStandardContextMenu(), e);
}

void InputLineEdit::passKeyToLineEdit(QKeyEvent *e) {
    if (customUpDown_ && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        e->ignore();
    } else {
        QLineEdit::keyPressEvent(e);
    }
}

void InputLineEdit::emitKeySignals(QKeyEvent *e, bool escapeToParent) {
    if (e->key() == Qt::Key_Escape) {
        if (escapeToParent) {
            e->ignore();
        }
        emit cancelled();
    } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        const bool shift = e->modifiers().testFlag(Qt::ShiftModifier);
        const bool ctrl = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
        emit submitted(ctrl && shift);
    }
}
