#pragma once

#include "intro/intro_step.h"

class FlatCheckbox;
class FlatInput;
class LinkButton;

// The password of the account the first step named, with the choice to
// remember it on this machine; or, by its link, a code sent to the
// account's phone app instead.
class IntroPasswordStep : public IntroStep {
    Q_OBJECT

public:
    explicit IntroPasswordStep(IntroWidget* page);

    void prepare() override;
    void activate() override;

    FlatInput* passwordField() const { return password_; }
    FlatCheckbox* rememberBox() const { return remember_; }
    LinkButton* codeLink() const { return codeLink_; }

public slots:
    void onSubmit() override;

protected:
    void setBusy(bool busy) override;

private:
    FlatInput* password_;
    FlatCheckbox* remember_;
    LinkButton* codeLink_;
    // The account the field's password was typed for.
    QString passwordAccount_;
};
