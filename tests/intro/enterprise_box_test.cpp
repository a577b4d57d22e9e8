// The server search box against the local organisation server's discovery,
// opened from the login page's server field as a user opens it.
#include <QSignalSpy>
#include <QTest>


#include "gui/box_button.h"
#include "gui/country_input.h"
#include "gui/gui_hooks.h"
#include "gui/input_box.h"
#include "intro/enterprise_box.h"
#include "intro/intro_account_step.h"
#include "intro/intro_widget.h"
#include "intro/server_ready.h"
#include "intro/sign_in.h"
#include "intro_fixture.h"
#include "kxmpp/stream/client_rig.h"
#include "lang/langtext.h"
#include "storage/mapfile.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/deploymentsettings.h"
#include "xmpp/session/xmppmanager.h"

#include <QPointer>
#include <QTcpServer>

namespace {

void typeInto(InputField* field, const QString& text) {
    field->setText(QString());
    field->setFocus();
    QTest::keyClicks(field->inner(), text);
}

}  // namespace

class EnterpriseBoxTest : public IntroSuite {
protected:
    void SetUp() override {
        IntroSuite::SetUp();
        startScreens();
        Local::setServerSelection(QString(), true);
        Local::setServerChoice(QString());
        // The layer stands in as a plain window that shows the box.
        guiHooks().showLayer = [this](QWidget* box) {
            shown = qobject_cast<EnterpriseBox*>(box);
            box->resize(box->width(), box->height());
            box->show();
        };
    }
    void TearDown() override {
        delete shown;
        guiHooks().showLayer = nullptr;
        IntroSuite::TearDown();
    }

    // Types the name, presses Enter and waits until the search ended.
    bool search(EnterpriseBox& box, const QString& name) {
        typeInto(box.field(), name);
        QTest::keyClick(box.field()->inner(), Qt::Key_Return);
        return waitUntil([&] { return !box.searching(); }, 20000);
    }

    QPointer<EnterpriseBox> shown;
};

TEST_F(EnterpriseBoxTest, ANameTheDiscoveryDoesNotKnowChangesNothing) {
    struct Case {
        const char* typed;
        bool asked;
        int shows;
    };
    const Case cases[] = {
        {"", false, lng_velkserver_invalid_eid},
        {"a b", false, lng_velkserver_invalid_eid},
        {"tvx&server=tvx", false, lng_velkserver_invalid_eid},
        {"../app", false, lng_velkserver_invalid_eid},
        {"no-such-server", true, lng_invalid_server},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EnterpriseBox box;
        box.show();
        QSignalSpy searching(&box, &EnterpriseBox::eServerSearching), selected(&box, &EnterpriseBox::eServerSelected),
            closed(&box, &EnterpriseBox::closed);
        ASSERT_TRUE(search(box, QString::fromUtf8(c.typed)));
        EXPECT_EQ(searching.size(), c.asked ? 1 : 0);
        EXPECT_EQ(box.errorText(), langText(c.shows));
        EXPECT_TRUE(box.field()->error());
        EXPECT_EQ(selected.size(), 0);
        EXPECT_EQ(closed.size(), 0);
        EXPECT_FALSE(serverKnown());
        EXPECT_TRUE(Local::serverSelection().isEmpty());
        EXPECT_TRUE(Local::serverChoice().isEmpty());
    }
}

TEST_F(EnterpriseBoxTest, NoAnswerFromTheDiscoveryHostSaysSoAndTheNextTryGoesThrough) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    Xmpp::deploymentSettings().discoveryHost = QStringLiteral("127.0.0.1:%1").arg(port);
    EnterpriseBox box;
    box.show();
    QSignalSpy selected(&box, &EnterpriseBox::eServerSelected);
    ASSERT_TRUE(search(box, QStringLiteral("tvx")));
    EXPECT_EQ(box.errorText(), langText(lng_velk_error_server_discovery));
    EXPECT_EQ(selected.size(), 0);
    EXPECT_TRUE(box.selectButton()->isEnabled());

    Xmpp::deploymentSettings().discoveryHost = discoveryHost;
    ASSERT_TRUE(search(box, QStringLiteral("tvx")));
    EXPECT_EQ(selected.size(), 1);
}

TEST_F(EnterpriseBoxTest, TheServerFieldOpensTheBoxAndAChosenServerIsTheOneSignedInTo) {
    QWidget window;
    window.resize(1000, 581);
    auto* page = new IntroWidget(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* step = static_cast<IntroAccountStep*>(page->stepWidget(IntroWidget::Step::Account));
    EnterpriseInput* field = step->serverField();
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), langText(lng_velkserver_title));

    QTest::mouseMove(field, QPoint(10, 10));
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_TRUE(shown);
    QSignalSpy closed(shown.data(), &EnterpriseBox::closed);
    ASSERT_TRUE(search(*shown, server->domain()));
    EXPECT_TRUE(shown->errorText().isEmpty());
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(field->text(), QStringLiteral("Tarnovelix local server"));
    EXPECT_TRUE(serverKnown());
    EXPECT_EQ(Local::serverSelection(), server->domain());
    EXPECT_EQ(Local::serverChoice(), QStringLiteral("Tarnovelix local server"));
    // The next start discovers the chosen name, whatever lies beside the program.
    bool store = true;
    EXPECT_EQ(Xmpp::XmppManager::localServerName(Local::serverSelection(), QString(), &store), server->domain());

    // The box went as the layer deletes it; the field shows the server again.
    delete shown;
    EXPECT_EQ(field->text(), QStringLiteral("Tarnovelix local server"));
    // The sign-in goes to the chosen server without discovering again.
    Xmpp::deploymentSettings().discoveryHost = QStringLiteral("127.0.0.1:1");
    EXPECT_TRUE(page->signIn().startPassword(QStringLiteral("u1001"), password(), false));
    QString refusal;
    EXPECT_TRUE(finishes(page->signIn(), &refusal)) << qPrintable(refusal);
}
