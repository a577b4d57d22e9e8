#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// The account of a phone number, asked of the application server
// ("/app/get_user" with the calling code and national number as digits).
struct PhoneLookupAnswer {
    // 0 with the account; the server's code otherwise; -1 for an answer
    // that does not read or no answer, -2 when no server was discovered.
    int returnCode = -1;
    QString account;
    QString description;
};

// Reads the server's JSON answer. Success needs an account name that can
// sign in ("u" and digits, or any name without "@", "/" or white space, at
// most 64 characters); anything else is a refusal.
PhoneLookupAnswer readPhoneLookupAnswer(const QByteArray& reply);

// One lookup at a time; a new one makes the earlier answer go unheard.
class PhoneLookup : public QObject {
    Q_OBJECT

public:
    explicit PhoneLookup(QObject* parent = nullptr) : QObject(parent) {}

    void start(const QString& phoneDigits);
    bool running() const { return pending_ != 0; }

    static constexpr int kNoServer = -2;

signals:
    // A network failure comes as returnCode -1 with no description.
    void finished(const PhoneLookupAnswer& answer);

private:
    void ask(qint64 id, const QString& phoneDigits);

    qint64 pending_ = 0;
    qint64 counter_ = 0;
};
