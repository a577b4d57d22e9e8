#pragma once

#include "store_fixture.h"

#include <QDateTime>
#include <QString>

class History;

// The peer store with u1001 signed in and the styles at 100 %; the
// histories are emptied around each test.
class DialogsTest : public StoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The user's history, the user made with that nickname when missing.
    static History* userHistory(const QString& id, const QString& nickname);
    // The history's last message seen at that many seconds past a fixed
    // minute, which orders it among the others.
    static void setKeySeconds(History* history, int seconds);
};
