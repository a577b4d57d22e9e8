#pragma once

#include "boxes/fields_box.h"

#include <functional>

// One text of the signed-in user's or a group's profile. On submit, with
// the connection down, it says so and stays; else the check runs on the
// typed text and the box closes when it answers true. A false check keeps
// the box open, usually after it called showError.
class PropertySetBox : public FieldsBox {
    Q_OBJECT

public:
    using Check = std::function<bool(const QString &text, PropertySetBox *box)>;

    PropertySetBox(const QString &title, const QString &placeholder, const QString &text, Check check);

    QString text() const;

public slots:
    void onSubmit() override;

protected:
    // Subclasses that send the change themselves answer here.
    virtual bool checkText(const QString &text);
    // Another text on the confirm button, the box laid out again for it.
    void setConfirmText(const QString &text);

private:
    Check check_;
};

// True while the session's stream is up.
bool sessionConnected();
