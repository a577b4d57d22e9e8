// The column's server searches on the local organisation server, signed in
// as u1001: what the list shows once the answers for a new text come.
#include "org_session.h"
#include "style_test_support.h"

#include "dialogs/dialogs_inner.h"
#include "dialogs/dialogs_widget.h"
#include "gui/flat_input.h"
#include "history/history.h"
#include "xmpp/model/peer.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using Xmpp::XmppManager;

class ColumnSearch : public OrgSession {
protected:
    static void SetUpTestSuite() {
        SessionCore::SetUpTestSuite();
        stores = new AccountStores(server->domain());
        ASSERT_TRUE(stores->isOpen());
        startStylesAt(k100);
    }
    static void TearDownTestSuite() {
        Histories::clear();
        signOut();
        delete stores;
        stores = nullptr;
        SessionCore::TearDownTestSuite();
    }

    static QStringList people(const DialogsWidget& column) {
        QStringList names;
        for (const Xmpp::Peer* peer : column.list()->peopleResults()) {
            names << peer->name();
        }
        return names;
    }
    // Types over the whole filter, which never empties on the way.
    static void typeOver(DialogsWidget& column, const QString& text) {
        column.filterField()->setFocus();
        column.filterField()->selectAll();
        QTest::keyClicks(column.filterField(), text);
    }

    static AccountStores* stores;
};

AccountStores* ColumnSearch::stores = nullptr;

// A short number searches groups only: their answer is the text's whole
// answer and replaces the people found for the text before.
TEST_F(ColumnSearch, TheOnlyAnswerForANewTextReplacesThePeopleShown) {
    DialogsWidget column(nullptr);
    column.resize(300, 700);
    typeOver(column, QStringLiteral("Elif"));
    ASSERT_TRUE(waitUntil([&] { return people(column) == QStringList{"u2002"}; }, 10000)) 
        << people(column).join(QLatin1Char(' ')).toStdString();

    // Connected after the column: it has taken an answer when these count it.
    int groupsAnswered = 0;
    int usersAnswered = 0;
    QObject context;
    QObject::connect(manager, &XmppManager::publicGroupsSearchReceived, &context, [&] { ++groupsAnswered; });
    QObject::connect(manager, &XmppManager::publicUsersSearchReceived, &context, [&] { ++usersAnswered; });
    typeOver(column, QStringLiteral("123"));
    // A loaded machine may let an answer for a text on the way ("1", "12")
    // come first; the one for "123" empties the people.
    EXPECT_TRUE(waitUntil([&] { return groupsAnswered > 0 && people(column).isEmpty(); }, 10000))
        << people(column).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(usersAnswered, 0);
}

}  // namespace
