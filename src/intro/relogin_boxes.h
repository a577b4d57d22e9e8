#pragma once

#include "boxes/abstract_box.h"

class BoxButton;
class FlatInput;
class FlatLabel;
class IntroErrorLine;
class LinkButton;
class SignIn;

// A box of the main window that asks again for the credential the server
// refused when the saved account signed in by itself: one field, the
// refusal under it, a button that signs in and a "Log out" link. It closes
// once the sign-in went through. Shown modal: only its own buttons act.
class ReloginBox : public AbstractBox {
    Q_OBJECT

public:
    ~ReloginBox() override;

    FlatInput* field() const { return field_; }
    BoxButton* loginButton() const { return login_; }
    LinkButton* logoutLink() const { return logout_; }
    QString errorText() const;
    SignIn& signIn() const { return *signIn_; }

    void focusContent() override;

public slots:
    virtual void onSubmit() = 0;
    // Leaves the account: the login page comes back.
    void onLogout();

protected:
    ReloginBox(const QString& text, FlatInput* field, const QString& loginText);

    void setBusy(bool busy);
    void showError(const QString& text);
    // Adds a button left of the login button.
    void addButton(BoxButton* button);
    QString account() const { return account_; }

    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QString account_;
    SignIn* signIn_;
    FlatLabel* text_;
    FlatInput* field_;
    IntroErrorLine* error_;
    BoxButton* login_;
    BoxButton* extra_ = nullptr;
    LinkButton* logout_;
};

// After a refused token of the saved account: a new code for it, asked for
// by its button, signs in by the desktop login session.
class loginCodeVerifyBox : public ReloginBox {
    Q_OBJECT

public:
    loginCodeVerifyBox();

    BoxButton* requestButton() const { return request_; }

public slots:
    void onSubmit() override;
    void onRequestCode();

private:
    BoxButton* request_;
};

// After a refused or missing saved password: the password, not kept.
class loginPasswordBox : public ReloginBox {
    Q_OBJECT

public:
    loginPasswordBox();

public slots:
    void onSubmit() override;
};
