#pragma once

#include "intro/intro_step.h"

class CountryInput;
class EnterpriseInput;
class FlatInput;
class LinkButton;
class PhoneLookup;
class PhonePartInput;
struct PhoneLookupAnswer;

// The first step: the account name, or a phone number with its country
// whose account the application server names. When the server signs in
// through its directory ("ldap" switch) the step asks for the directory
// account only. Below its links the server field opens the server search;
// the step follows the server chosen there.
class IntroAccountStep : public IntroStep {
    Q_OBJECT

public:
    enum class Mode { Account, Phone, Directory };

    explicit IntroAccountStep(IntroWidget* page);

    Mode mode() const { return mode_; }
    void setMode(Mode mode);

    void activate() override;
    bool hasBack() const override { return false; }

    FlatInput* accountField() const { return account_; }
    FlatInput* codeField() const { return code_; }
    PhonePartInput* phoneField() const { return phone_; }
    LinkButton* modeLink() const { return modeLink_; }
    EnterpriseInput* serverField() const { return server_; }

public slots:
    void onSubmit() override;

protected:
    void setBusy(bool busy) override;

private:
    void onCodeEdited();
    void onLookup(const PhoneLookupAnswer& answer);
    // The mode the server information asks for, keeping a phone choice.
    void followServer();
    // The server field names the server the information holds.
    void showServer();

    Mode mode_ = Mode::Account;
    FlatInput* account_;
    CountryInput* country_;
    FlatInput* code_;
    PhonePartInput* phone_;
    LinkButton* modeLink_;
    EnterpriseInput* server_;
    PhoneLookup* lookup_;
};
