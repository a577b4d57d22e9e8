#pragma once

#include "intro/intro_step.h"

class FlatInput;
class LinkButton;

// The code that the account's phone app shows for the login session the
// password step asked for.
class IntroCodeStep : public IntroStep {
    Q_OBJECT

public:
    explicit IntroCodeStep(IntroWidget* page);

    void prepare() override;
    void activate() override;

    FlatInput* codeField() const { return code_; }
    LinkButton* passwordLink() const { return passwordLink_; }

public slots:
    void onSubmit() override;

protected:
    void setBusy(bool busy) override;

private:
    FlatInput* code_;
    LinkButton* passwordLink_;
};
