#pragma once

#include "boxes/abstract_box.h"

#include <QVector>

class BoxButton;
class FlatInput;

// A box that asks for one or more texts: the title band, the fields one
// under the other, an error line under them and the confirm and cancel
// buttons. Enter in any field or the confirm button submits; Escape or
// cancel closes it. Subclasses add their fields, call finishFields and
// answer onSubmit.
class FieldsBox : public AbstractBox {
    Q_OBJECT

public:
    ~FieldsBox() override;

    QString title() const { return title_; }
    FlatInput *field(int index = 0) const { return fields_.value(index); }
    BoxButton *confirmButton() const { return confirm_; }
    BoxButton *cancelButton() const { return cancel_; }
    // The error line as shown, empty when there is none.
    QString errorText() const { return error_; }

    // Shows the text, which may come from a server, as it stands under the
    // fields, flashes the field's border and gives it the focus.
    void showError(const QString &text, int fieldIndex = 0);
    void clearError();

    void focusContent() override;

public slots:
    virtual void onSubmit() = 0;

protected:
    FieldsBox(const QString &title, const QString &confirmText, int width = -1);

    // Enter in the field submits unless it only filters the box's own part.
    void addField(FlatInput *field, bool submitsOnEnter = true);
    // Sizes the box for its fields and a part of its own under the error
    // line; the subclass calls prepareSnapshot after.
    void finishFields(int ownHeight = 0);
    // Where the subclass's own part starts.
    int ownTop() const;
    // While a request is out the buttons and fields take no input.
    void setBusy(bool busy);
    bool busy() const { return busy_; }

    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    int fieldsTop() const;

    QString title_;
    QVector<FlatInput *> fields_;
    BoxButton *confirm_;
    BoxButton *cancel_;
    QString error_;
    bool busy_ = false;
};
