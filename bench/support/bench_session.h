#pragma once

#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/model/message.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/peerstore.h"

#include <QByteArray>
#include <QString>

// The session the stores see in a benchmark: u1001 signed in, in security
// mode unless told otherwise, with a key store of its own.
class BenchSession : public Xmpp::SessionContext {
public:
    explicit BenchSession(bool security = true) : security_(security) {}
    QString currentUsername() const override { return QStringLiteral("u1001"); }
    QString customerServiceName() const override { return QStringLiteral("customerservice"); }
    bool securityMode() const override { return security_; }
    QString deviceResource() const override { return QStringLiteral("pc"); }
    QString ownBindingId() const override { return QString(); }
    QString sourceDeviceOf(const QString&) const override { return QString(); }
    SMKeysStore& keyStore() override { return store; }
    QString accessToken() const override { return QString(); }
    SMKeysStore store;

private:
    bool security_;
};

// u1001's account on the benchmark's server, with the session's head key.
inline QString benchSessionAccount() { return QStringLiteral("u1001@bench.test"); }

// (Re)opens u1001's databases; the folder and session were set by
// openBenchSessionAccount.
inline bool reopenBenchSessionAccount() { return Local::openDb(benchSessionAccount(), QByteArray(32, '\x5a')); }

// Makes `folder` the working folder, `session` the stores' session, and opens
// u1001's databases there; false when they do not open.
inline bool openBenchSessionAccount(const QString& folder, BenchSession* session) {
    Local::setWorkingDir(folder + QLatin1Char('/'));
    XmppServerInfo::instance()->xmppDomain = QStringLiteral("bench.test");
    Xmpp::setSessionContext(session);
    return reopenBenchSessionAccount();
}

// A user in the peer store, under its nickname.
inline void addBenchUser(const QString& id, const QString& nickname) {
    Xmpp::User record(id);
    record.setNickname(nickname);
    Xmpp::XmppPeerStorage::instance()->addUser(record, false);
}

// A contact of u1001's in the peer store, under its nickname.
inline void addBenchContact(const QString& id, const QString& nickname) {
    addBenchUser(id, nickname);
    Xmpp::XmppPeerStorage::instance()->addContactId(id, false);
}

// A text message of the chat written by src (sent by u1001 when sent), at
// the time in ms; its states are the caller's to set.
inline Xmpp::Message* newBenchText(const QString& id, const QString& chat, const QString& src, bool sent,
                                   Xmpp::Message::ChatType chatType, const QString& content, qint64 time) {
    auto* m = new Xmpp::Message(id);
    m->setWith(chat);
    m->setSrc(src);
    m->setDir(sent ? Xmpp::Message::Send : Xmpp::Message::Recv);
    m->setType(Xmpp::Message::Text);
    m->setChatType(chatType);
    m->setContent(content);
    m->setTimestamp(QString::number(time));
    return m;
}
