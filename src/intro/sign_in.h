#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVector>

#include "xmpp/session/xmppsessiontypes.h"

// One sign-in that the login page started, through the session manager's
// routes: the password route, or the code route (the desktop login request,
// then the token login with its session id). Without server information
// (no discovery yet, or the last one failed) the server is discovered
// first. While an attempt runs, the session's refusals (failed login,
// failed discovery, stream error, untrusted certificate) end it with the
// text to show, and the session is stopped so that nothing reconnects
// behind the page; its success records the account in the saved accounts
// and hands over to the main window. GUI thread.
class SignIn : public QObject {
    Q_OBJECT

public:
    // The saved duration of a remembered password: a hundred years.
    static constexpr qint64 kRememberedPasswordMs = 3153600000000LL;

    explicit SignIn(QObject* parent = nullptr);
    ~SignIn() override;

    bool running() const { return stage_ != Stage::Idle; }
    QString account() const { return account_; }

    // Each is false, starting nothing, while an attempt runs.
    bool startPassword(const QString& account, const QString& password, bool remember);
    // Asks the server for a login session; codeRequested follows.
    bool requestCode(const QString& account);
    // The code the user was sent, for the session requestCode got.
    bool startCode(const QString& code, bool remember);
    bool hasCodeSession() const { return !sessionId_.isEmpty(); }
    // On by default: a sign-in from the login page sets up the main page.
    void setOpensMainPage(bool opens) { opensMainPage_ = opens; }

    // The text a refusal of the session shows: its own description when it
    // gave one, else the language text of the code.
    static QString refusalText(int code, const QString& description);

signals:
    void codeRequested();
    void failed(const QString& text);
    // The account is recorded; the main window takes over.
    void succeeded();

private:
    enum class Stage { Idle, Discovering, RequestingCode, SigningIn };
    enum class Route { Password, Code, CodeRequest };

    void begin(Route route);
    void proceed();
    void listen();
    void stopListening();
    void fail(const QString& text);
    void onLoginSucceed();
    void onDesktopLogin(int returnCode, const QString& sessionId);

    Stage stage_ = Stage::Idle;
    Route route_ = Route::Password;
    QString account_;
    QString secret_;
    QString sessionId_;
    bool remember_ = false;
    bool opensMainPage_ = true;
    QVector<QMetaObject::Connection> connections_;
};
