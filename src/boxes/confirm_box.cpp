/*
 * Lays out a text over one or two buttons and turns a click, a close request or the box being
 * hidden into a single answer. The constructors feed build, which makes the children and sums
 * their heights; resizeEvent then places them. The slots and beginHiding all end in answer, where
 * answered_ lets only the first one through.
 */
#include "boxes/confirm_box.h"

#include "gui/box_button.h"
#include "gui/flat_label.h"
#include "lang/langtext.h"

#include <QPainter>

ConfirmBox::ConfirmBox(const QString &text, const QString &confirmText, const BoxButtonStyle &confirmStyle,
                       const QString &cancelText, const BoxButtonStyle &cancelStyle, Action confirmAction,
                       Action cancelAction)
    : confirmAction_(std::move(confirmAction)), cancelAction_(std::move(cancelAction)) {
    build(text, confirmText, confirmStyle, &cancelText, cancelStyle);
}

// title_ has to be set before build runs, since build reads titleHeight. Both actions stay empty
// here, so an answer only emits its signals.
ConfirmBox::ConfirmBox(const QString &text, const QString &title, const QString &doneText) : title_(title) {
    build(text, doneText, baseBoxButton, nullptr, baseBoxCancelButton);
}

ConfirmBox::~ConfirmBox() = default;

void ConfirmBox::build(const QString &text, const QString &confirmText, const BoxButtonStyle &confirmStyle,
                       const QString *cancelText, const BoxButtonStyle &cancelStyle) {
    label_ = new FlatLabel(this, QString(), baseBoxLabel, baseBoxTextPalette);
    // The text may come from a server or a peer: it is shown as it stands.
    label_->setText(text);
    confirm_ = new BoxButton(this, confirmText.isEmpty() ? langText(lng_box_ok) : confirmText, confirmStyle);
    connect(confirm_, &Button::clicked, this, &ConfirmBox::onConfirm);
    // A null pointer means no cancel button at all, while an empty string means one with the
    // default label.
    if (cancelText) {
        cancel_ = new BoxButton(this, cancelText->isEmpty() ? langText(lng_cancel) : *cancelText, cancelStyle);
        connect(cancel_, &Button::clicked, this, &ConfirmBox::onCancel);
    }
    const QMargins &pad = baseBoxPadding;
    const QMargins &buttons = baseBoxButtonPadding;
    // Summed only once label_ has its text, whose height it needs. resizeEvent places the label
    // with the same title height and top padding, so the two must change together.
    const int buttonsTop = titleHeight() + pad.top() + label_->height() + pad.bottom() + buttons.top();
    setMaxHeight(buttonsTop + confirm_->height() + buttons.bottom());
    prepareSnapshot();
}

int ConfirmBox::titleHeight() const {
    return title_.isEmpty() ? 0 : int(baseBoxTitleHeight);
}

void ConfirmBox::resizeEvent(QResizeEvent *e) {
    AbstractBox::resizeEvent(e);
    const QMargins &pad = baseBoxPadding;
    label_->move(pad.left(), titleHeight() + pad.top());
    placeButtons(confirm_, cancel_);
}

void ConfirmBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (paintBackground(p) || title_.isEmpty()) {
        return;
    }
    paintTitle(p, title_);
}

void ConfirmBox::focusContent() {
    confirm_->setFocus();
}

void ConfirmBox::answer(bool confirm, bool close) {
    if (answered_) {
        return;
    }
    answered_ = true;
    // The action may open a new layer, which hides this one: the answer is
    // given before, so that does not count as a second one.
    const Action &action = confirm ? confirmAction_ : cancelAction_;
    if (action) {
        action();
    }
    if (confirm) {
        emit confirmed();
    } else {
        emit cancelled();
    }
    if (close) {
        emit closed();
    }
}

void ConfirmBox::onConfirm() {
    answer(true, true);
}

void ConfirmBox::onCancel() {
    answer(false, true);
}

void ConfirmBox::onCloseRequested() {
    onCancel();
}

// After a button has answered this adds nothing; otherwise hiding counts as a cancel, in the
// one-button forms too. close is false because the box is already being hidden.
void ConfirmBox::beginHiding() {
    AbstractBox::beginHiding();
    answer(false, false);
}

// The empty title makes titleHeight 0, so no band is painted.
InformBox::InformBox(const QString &text, const QString &doneText) : ConfirmBox(text, QString(), doneText) {}

TipsMessageBox::TipsMessageBox(const QString &text, const QString &title, const QString &doneText)
    : ConfirmBox(text, title.isEmpty() ? langText(lng_app_title) : title, doneText) {}
