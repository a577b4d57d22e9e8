#pragma once

#include "support/log_capture.h"
#include "xmpp/e2e/e2ekeybundle.h"
#include "xmpp/e2e/smkeysstore.h"

#include <QStringList>

#include <memory>

// One signed-in account: its own store, holding its private bundle as the
// own-bundle query would give it.
struct TestAccount {
    QString name;
    PrivateKeyBundle bundle;
    std::unique_ptr<SMKeysStore> store = std::make_unique<SMKeysStore>();

    explicit TestAccount(const QString &accountName, int oneTimeKeys = 3);
    // The published form of the signed pre-key.
    QByteArray publishedSignedKey() const;
    // What a friend's key-bundle property hands to another store.
    void publishTo(SMKeysStore &other) const;
};

// The messages of the end-to-end lines written to the process log since
// the capture was made. The first capture opens the log in a scratch folder.
class E2eLogCapture {
public:
    E2eLogCapture();
    QStringList lines() const;

private:
    static QStringList allMessages();
    LogCapture m_log;
    int m_start = 0;
};
