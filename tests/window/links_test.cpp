// Links of the program's own scheme: read offscreen as a table, and opened
// by the signed-in main widget with doubles of the pages and the share
// chooser; a link that came before the sign-in opens after it.
#include <QTest>

#include "app/main_widget_parts.h"
#include "kxmpp/stream/client_rig.h"
#include "page_doubles.h"
#include "window/internal_link.h"
#include "window/main_widget.h"
#include "xmpp/store/peerstore.h"

namespace {

using Kind = InternalLink::Kind;

TEST(InternalLinks, ReadInAnyCaseAndDecoded) {
    struct Case {
        const char* link;
        Kind kind;
        const char* peer;
        bool profile;
        const char* url;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{
             {"qv://resolve/?domain=u1002", Kind::Resolve, "u1002", false, "", ""},
             {"  QV://RESOLVE?DOMAIN=u1002&start=x.y  ", Kind::Resolve, "u1002", false, "", ""},
             {"qv://resolve?domain=u1001_1&startgroup=a-b", Kind::Resolve, "u1001_1", true, "", ""},
             {"qv://resolve?domain=u1002&startgroup=a&more=1", Kind::Resolve, "u1002", true, "", ""},
             {"qv://resolve?domain=u1002/../x", Kind::None, "", false, "", ""},
             {"qv://resolve?domain=", Kind::None, "", false, "", ""},
             {"qv://join?invite=AbC-1.2", Kind::Join, "", false, "", ""},
             {"qv://join?invite=a b", Kind::None, "", false, "", ""},
             {"qv://msg_url?url=http%3A%2F%2Fa.test%2Fx%20y&text=hello%20there", Kind::Share, "", false,
              "http://a.test/x y", "hello there"},
             {"qv://msg_url/?TEXT=first&url=u&text=%E4%BD%A0%E5%A5%BD", Kind::Share, "", false, "u", "\u4f60\u597d"},
             {"qv://msg_url?text=only%20text", Kind::None, "", false, "", "only text"},
             {"qv://msg_url?url=&text=t", Kind::None, "", false, "", "t"},
             {"qv://msg_url?url=a#fragment", Kind::Share, "", false, "a", ""},
             {"qv://addstickers?set=x", Kind::None, "", false, "", ""},
             {"https://resolve?domain=u1002", Kind::None, "", false, "", ""},
             {"", Kind::None, "", false, "", ""},
         }) {
        SCOPED_TRACE(c.link);
        const InternalLink read = readInternalLink(QString::fromUtf8(c.link));
        EXPECT_EQ(read.kind, c.kind);
        EXPECT_EQ(read.peer, QString::fromUtf8(c.peer));
        EXPECT_EQ(read.profile, c.profile);
        EXPECT_EQ(read.url, QString::fromUtf8(c.url));
        EXPECT_EQ(read.text, QString::fromUtf8(c.text));
    }
}

// The share chooser of a link: records what it was made with.
class ShareChooserDouble : public QWidget, public App::ForwardChooserPart {
public:
    ShareChooserDouble(QWidget* parent, QStringList* log, const QString& url, const QString& text) : QWidget(parent) {
        log->append("share chooser " + url + " | " + text);
    }
    QWidget* widget() override { return this; }
    bool hasChosenTarget() const override { return false; }
    QString questionText() const override { return QString(); }
    void forward() override {}
    void cancel() override {}
    void startHide() override { deleteLater(); }
};

Xmpp::Peer* peer(const char* name) {
    return Xmpp::XmppPeerStorage::instance()->peer(QString::fromLatin1(name));
}

}  // namespace

class LinksTest : public MainWidgetTest {
protected:
    static void SetUpTestSuite() {
        MainWidgetTest::SetUpTestSuite();
        installPageDoubles(&log);
        App::mainWidgetParts().createShareChooser = [](QWidget* main, const QString& url,
                                                       const QString& text) -> App::ForwardChooserPart* {
            return new ShareChooserDouble(main, &log, url, text);
        };
    }
    void SetUp() override {
        MainWidgetTest::SetUp();
        ASSERT_TRUE(waitUntil([] { return peer("u1002") && peer("u1003"); }, 15000));
        ASSERT_TRUE(waitUntil([] { return !mainWidget()->showing(); }, 3000));
    }
    void open(const char* link) {
        log.clear();
        mainWidget()->openInternalUrl(QString::fromLatin1(link));
        settle(100);
    }
};

TEST_F(LinksTest, LinksOpenWhatTheyName) {
    // A link that came before the main widget: its start step opens it.
    pendingInternalLink() = QStringLiteral("qv://resolve?domain=u1003");
    mainWidget()->startMain();
    EXPECT_TRUE(pendingInternalLink().isEmpty());
    EXPECT_TRUE(waitUntil([this] { return chatPage()->open == QStringLiteral("u1003"); }, 3000));

    open("QV://RESOLVE/?DOMAIN=u1002");
    EXPECT_EQ(chatPage()->open, "u1002");
    open("qv://resolve?domain=u9999");
    EXPECT_EQ(chatPage()->open, "u1002") << "an unknown peer opens nothing";
    EXPECT_TRUE(log.filter("made").isEmpty());

    open("qv://resolve?domain=u1003&startgroup=x");
    EXPECT_TRUE(log.contains("profile u1003 made -1 0")) << log.join(" | ").toStdString();

    open("qv://join?invite=abc");
    EXPECT_TRUE(log.filter("made").isEmpty() && log.filter("share").isEmpty());

    open("qv://msg_url?text=alone");
    EXPECT_TRUE(log.filter("share").isEmpty());
    open("qv://msg_url?url=https%3A%2F%2Fdocs.test%2Fa%20b&text=see%20this");
    EXPECT_TRUE(log.contains("share chooser https://docs.test/a b | see this")) << log.join(" | ").toStdString();
}
