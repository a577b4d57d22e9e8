/*
 * Lays out and paints a title band, a column of text fields, an error line and two buttons, and
 * leads both the confirm button and Enter to the subclass's onSubmit. A subclass adds its fields
 * first and then calls finishFields, since the height is worked out from the fields present at
 * that moment. The busy flag holds back both ways of submitting until setBusy(false) lifts it.
 */
#include "boxes/fields_box.h"

#include "gui/box_button.h"
#include "gui/flat_input.h"
#include "lang/langtext.h"
#include "style/style_constants.h"

#include <QPainter>

FieldsBox::FieldsBox(const QString &title, const QString &confirmText, int width)
    : AbstractBox(width > 0 ? width : int(baseBoxWideWidth)), title_(title),
      confirm_(new BoxButton(this, confirmText.isEmpty() ? langText(lng_box_ok) : confirmText, baseBoxButton)),
      cancel_(new BoxButton(this, langText(lng_cancel), baseBoxCancelButton)) {
    connect(confirm_, &Button::clicked, this, [this] {
        if (!busy_) {
            onSubmit();
        }
    });
    connect(cancel_, &Button::clicked, this, &FieldsBox::onCloseRequested);
}

FieldsBox::~FieldsBox() = default;

// The box becomes the field's parent and so deletes it. The order of the calls sets the index that
// field() and showError use, as well as the place from top to bottom.
void FieldsBox::addField(FlatInput *field, bool submitsOnEnter) {
    field->setParent(this);
    fields_.push_back(field);
    if (!submitsOnEnter) {
        return;
    }
    connect(field, &QLineEdit::returnPressed, this, [this] {
        if (!busy_) {
            onSubmit();
        }
    });
}

int FieldsBox::fieldsTop() const {
    return int(baseBoxTitleHeight) + baseBoxPadding.top();
}

// Each field adds its height and a skip; the last skip comes off again because the error line
// follows its field directly. Two fields of height 30 with a skip of 10 give 80, less 10, plus the
// error line.
int FieldsBox::ownTop() const {
    int bottom = fieldsTop();
    for (FlatInput *field : fields_) {
        bottom += field->height() + int(boxFieldSkip);
    }
    return bottom - int(boxFieldSkip) + int(boxErrorHeight);
}

void FieldsBox::finishFields(int ownHeight) {
    const QMargins &buttons = baseBoxButtonPadding;
    setMaxHeight(ownTop() + ownHeight + buttons.top() + confirm_->height() + buttons.bottom());
    // The direct call places the children at once; the null event keeps the base class's handler
    // out of it.
    resizeEvent(nullptr);
}

void FieldsBox::showError(const QString &text, int fieldIndex) {
    error_ = text;
    update();
    // An index out of range gives null here: the text still shows, but no field is marked or
    // focused.
    if (FlatInput *field = fields_.value(fieldIndex)) {
        field->selectAll();
        field->setFocus();
        field->showError();
    }
}

void FieldsBox::clearError() {
    if (!error_.isEmpty()) {
        error_.clear();
        update();
    }
}

void FieldsBox::setBusy(bool busy) {
    busy_ = busy;
    confirm_->setDisabled(busy);
    // Read-only stops edits only, so the Enter handler tests busy_ for itself.
    for (FlatInput *field : fields_) {
        field->setReadOnly(busy);
    }
}

void FieldsBox::focusContent() {
    if (!fields_.isEmpty()) {
        fields_.front()->setFocus();
    }
}

void FieldsBox::resizeEvent(QResizeEvent *e) {
    if (e) {
        AbstractBox::resizeEvent(e);
    }
    const QMargins &pad = baseBoxPadding;
    int top = fieldsTop();
    for (FlatInput *field : fields_) {
        field->resize(width() - pad.left() - pad.right(), field->height());
        field->move(pad.left(), top);
        top += field->height() + int(boxFieldSkip);
    }
    placeButtons(confirm_, cancel_);
}

void FieldsBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (paintBackground(p)) {
        return;
    }
    paintTitle(p, title_);
    if (error_.isEmpty() || fields_.isEmpty()) {
        return;
    }
    const QMargins &pad = baseBoxPadding;
    const FlatInput *last = fields_.back();
    // This is the strip ownTop reserves between the last field and the subclass's own part.
    const QRect line(pad.left(), last->y() + last->height(), width() - pad.left() - pad.right(),
                     int(boxErrorHeight));
    p.setFont(boxErrorFont->font);
    p.setPen(boxErrorFg->pen);
    // Plain text: drawText never reads markup.
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, error_);
}
