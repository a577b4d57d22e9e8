/*
 * Shows a text with a confirm button and an optional cancel button, and hands each click to the
 * function given for it, with the box itself as argument so that the function can act on it.
 */
#include "browser/inform_box.h"

#include <QDebug>
#include <QPaintEvent>
#include <QPainter>

#include "browser/browser_style.h"

InformBox::InformBox(QWidget* parent, const QString& text, const QString& confirmText, Callback onConfirm,
                     const QString& cancelText, Callback onCancel)
    : QWidget(parent),
      label(text, this),
      confirmButton(this, confirmText, BrowserStyle::appFont(), Qt::black),
      cancelButton(this, cancelText, BrowserStyle::appFont(), Qt::black),
      onConfirmCallback(std::move(onConfirm)),
      onCancelCallback(std::move(onCancel)) {
    QSize size = BrowserStyle::infoBoxSize();
    if (parent) {
        // A 400 by 200 box in a parent 300 wide and 500 high becomes 300 by 200.
        size = size.boundedTo(parent->size());
    }
    label.setFont(BrowserStyle::appFont());
    label.adjustSize();
    if (cancelText.isEmpty()) {
        // Only hidden: the button still exists, and resizeEvent still places it.
        cancelButton.hide();
    }
    connect(&confirmButton, &Button::clicked, this, &InformBox::onConfirm);
    connect(&cancelButton, &Button::clicked, this, &InformBox::onCancel);
    resize(size);
}

InformBox::~InformBox() {
    qDebug() << "~InformBox";
}

void InformBox::onConfirm() {
    if (onConfirmCallback) {
        onConfirmCallback(this);
    }
}

void InformBox::onCancel() {
    if (onCancelCallback) {
        onCancelCallback(this);
    }
}

void InformBox::resizeEvent(QResizeEvent*) {
    const QMargins m = BrowserStyle::infoBoxMargin();
    label.move(m.left(), m.top());
    // In a 400 wide box with a right margin of 20 and 60 wide buttons, confirm starts at 320 and
    // cancel at 260, touching it.
    confirmButton.move(width() - m.right() - confirmButton.width(), height() - m.bottom() - confirmButton.height());
    cancelButton.move(confirmButton.x() - cancelButton.width(), confirmButton.y());
}

void InformBox::paintEvent(QPaintEvent* event) {
    QPainter(this).fillRect(event->rect(), Qt::white);
}
