#pragma once

#include "boxes/fields_box.h"

// The security mode's passcode, checked against the digest the server
// holds for the signed-in account: a right one emits passcodeAuthed and
// closes the box, a wrong one says so, and a failed check (an error, no
// answer, nothing sent) shows the server-error text, never success. The
// typed text is not logged and leaves the field once its check answered.
class PasscodeBox : public FieldsBox {
    Q_OBJECT

public:
    PasscodeBox();

signals:
    void passcodeAuthed();

public slots:
    void onSubmit() override;

private:
    void onSucceeded(const QString &id);
    void onFailed(const QString &id, int code);

    QString requestId_;
};
