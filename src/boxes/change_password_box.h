#pragma once

#include "boxes/fields_box.h"

// The signed-in account's password: the old one, the new one twice. The
// box checks them, sends the change and closes once the server took it;
// the server's refusal shows under the fields. The typed passwords live
// only in the fields and are cleared when the box closes.
class ChangePasswordBox : public FieldsBox {
    Q_OBJECT

public:
    ChangePasswordBox();
    ~ChangePasswordBox() override;

public slots:
    void onSubmit() override;

private:
    void onResult(bool ok, const QString &description);
    void clearFields();
};
