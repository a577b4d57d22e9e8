/*
 * Puts empty histories and styles at 100 % around each test, and makes users and sort keys on
 * demand.
 */
#include "dialogs_fixture.h"

#include "history/history.h"
#include "style_test_support.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"

void DialogsTest::SetUp() {
    StoreTest::SetUp();
    startStylesAt(k100);
    Histories::clear();
}

void DialogsTest::TearDown() {
    Histories::clear();
    StoreTest::TearDown();
}

History* DialogsTest::userHistory(const QString& id, const QString& nickname) {
    auto* peers = Xmpp::XmppPeerStorage::instance();
    // A user already stored keeps its nickname; the argument is then ignored.
    if (!peers->user(id)) {
        Xmpp::User record(id);
        record.setNickname(nickname);
        peers->addUser(record, false);
    }
    return Histories::findOrInsert(id, 0);
}

void DialogsTest::setKeySeconds(History* history, int seconds) {
    // 5 gives 09:00:05, so more seconds mean a newer chat.
    history->updateSortKey(QDateTime(QDate(2026, 3, 2), QTime(9, 0)).addSecs(seconds), true);
}
