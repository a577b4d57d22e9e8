// Sharing into a chat on the messenger signed in as u1001 to the local
// organisation server, with the real chat page: a link with its text into
// the target's input field (the targets that refuse it, a chat never opened
// before), files sent each as a file, channel articles built from an
// articles text, shared through the chooser, stored in the own chat and
// forwarded; what went is read back from the server.
#include "history/history.h"
#include "historyUI/history_hider.h"
#include "historyUI/history_input_bar.h"
#include "historyUI/history_widget.h"
#include "historyUI/message_field.h"
#include "kxmpp/stream/client_rig.h"
#include "chat_page_fixture.h"
#include "storage/settingsvalues.h"
#include "app/window_state.h"
#include "window/article_content.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextCursor>

using Xmpp::Message;

namespace {

Xmpp::XmppPeerStorage* peers() {
    return Xmpp::XmppPeerStorage::instance();
}

// The peer's messages after the one it ended with before, oldest first.
QList<const Message*> newMessages(const QString& peerName, const QString& before) {
    // Walks the chain of prev() ids backwards from the peer's last message and prepends, which
    // turns the result oldest first. With before = m3 and a chain m5, m4, m3 it returns m4, m5. An
    // unknown peer gives an empty list, and an id without a stored message ends the walk.
    QList<const Message*> found;
    Xmpp::Peer* peer = peers()->peer(peerName);
    QString id = peer ? peer->lastMessage() : QString();
    // The limit of 50 ends the walk when before is empty or is not found in the chain.
    while (!id.isEmpty() && id != before && found.size() < 50) {
        const Message* message = Xmpp::XmppMessageStorage::instance()->message(id);
        if (!message) {
            break;
        }
        found.prepend(message);
        id = message->prev();
    }
    return found;
}

// Taken before an action, this is the mark that newMessages() later stops at. It is empty for an
// unknown peer.
QString lastOf(const QString& peerName) {
    Xmpp::Peer* peer = peers()->peer(peerName);
    return peer ? peer->lastMessage() : QString();
}

// The signed-in u1001 is a member of each of these groups whoever owns it, so a refused share
// comes from the muted or voice-only state and not from missing membership.
void addGroup(const QString& id, const QString& owner, bool muted, bool voiceOnly) {
    Xmpp::Group group(id);
    group.setOwner(owner);
    group.setMembers({QStringLiteral("u1001"), QStringLiteral("u1002")});
    group.setForbiddenState(muted);
    group.setVoiceState(voiceOnly);
    peers()->addGroup(group, false);
}

}  // namespace

// Compares the JSON as text, so key order and number format count too. QJsonObject keeps its keys
// sorted, which is why allow_forwarding comes first in the expected texts although the input has
// it last, and update_time must stay 1700000000 rather than turn into an exponent form.
TEST(ArticleContents, OnlyTheArticlesOwnKeysGoOneArticleAMessage) {
    struct Case {
        const char* what;
        const char* text;
        QStringList contents;
    };
    // An array yields one text per element, even for elements that are no objects, which become an
    // empty object. Anything that is not an array yields no text at all. A non-boolean
    // allow_forwarding becomes false instead of being dropped, while an absent one stays absent.
    // Keys are matched by case, so "Title" is left out.
    for (const Case& c : std::vector<Case>{
             {"two articles, two messages", R"([{"article_id":"a1","title":"One"},{"article_id":"a2"}])",
              {R"([{"article_id":"a1","title":"One"}])", R"([{"article_id":"a2"}])"}},
             {"every kept key, values unchanged",
              R"([{"article_id":7,"channel_inner_id":"c1","title":"T","digest":"D","title_img_key":"k",)"
              R"("update_time":1700000000,"channel_name":"News","allow_forwarding":true}])",
              {R"([{"allow_forwarding":true,"article_id":7,"channel_inner_id":"c1","channel_name":"News",)"
               R"("digest":"D","title":"T","title_img_key":"k","update_time":1700000000}])"}},
             {"a text for the switch is no yes", R"([{"article_id":"a","allow_forwarding":"true"}])",
              {R"([{"allow_forwarding":false,"article_id":"a"}])"}},
             {"other keys stay behind", R"([{"article_id":"a","url":"file:///x","top":1,"Title":"x"}])",
              {R"([{"article_id":"a"}])"}},
             {"an element that is no object", R"([3,"x",null])", {"[{}]", "[{}]", "[{}]"}},
             {"no array", R"({"article_id":"a"})", {}},
             {"no JSON", "[{\"article_id\":", {}},
             {"empty", "", {}},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(articleMessageContents(QByteArray(c.text)), c.contents);
    }
}

class Sharing : public ChatPageTest {
protected:
    void SetUp() override {
        ChatPageTest::SetUp();
        // The tests look these peers up by name, so they wait until the storage has them. A failed
        // assertion here ends the set-up, and googletest then does not run the test body.
        ASSERT_TRUE(waitUntil([] { return peers()->peer("u1002") && peers()->peer("u2001"); }, 15000));
        ASSERT_TRUE(waitUntil([] { return !mainWidget()->showing(); }, 20000));
    }
    static MessageField* field() { return page()->inputBar()->field(); }
    // The field's text, and its selection as anchor and position.
    static QString fieldState() {
        // Anchor and position are written out separately because they also tell the direction of
        // the selection: [17,20] was made from the front, [20,17] would be from the back.
        const QTextCursor cursor = field()->textCursor();
        return field()->toPlainText() + QStringLiteral(" [%1,%2]").arg(cursor.anchor()).arg(cursor.position());
    }
    // Polls for up to 5 seconds, since the page may have no history yet or still show the previous
    // chat.
    static bool opened(const QString& peerName) {
        return waitUntil([&] { return page()->history() && page()->history()->peerName() == peerName; }, 5000);
    }
};

TEST_F(Sharing, ALinkGoesIntoTheInputFieldWithItsTextSelected) {
    addGroup(QStringLiteral("u1001_71"), QStringLiteral("u1001"), false, true);
    addGroup(QStringLiteral("u1002_72"), QStringLiteral("u1002"), false, true);
    addGroup(QStringLiteral("u1001_73"), QStringLiteral("u1001"), true, false);
    addGroup(QStringLiteral("u1002_74"), QStringLiteral("u1002"), true, false);
    const QString cant = QStringLiteral("Sorry, no way to share here :(");
    struct Case {
        const char* target;
        bool taken;
    };
    for (const Case& c : std::vector<Case>{
             {"u1001_71", false},  // voice-only, even for its owner
             {"u1002_72", false},
             {"u1001_73", true},   // muted: its owner may
             {"u1002_74", false},  // but nobody else
             {"u9999", false},
         }) {
        SCOPED_TRACE(c.target);
        const QString target = QString::fromLatin1(c.target);
        EXPECT_EQ(mainWidget()->shareLinkTo(target, QStringLiteral("https://a.test/p"), QStringLiteral("see")),
                  c.taken);
        // Checked for both outcomes: a refusal must explain itself, and a share that was taken
        // must not leave a box behind.
        EXPECT_EQ(takeShownBoxText(), c.taken ? QString() : cant);
        if (c.taken) {
            EXPECT_TRUE(opened(target));
            // The link has 16 characters and the line feed makes 17, where the three letters of
            // the text start; they end at 20.
            EXPECT_EQ(fieldState(), QStringLiteral("https://a.test/p\nsee [17,20]"));
        }
    }

    // A chat never opened gets its history, opens, and shows the link with
    // the text selected.
    const QString fresh = QStringLiteral("u1777");
    peers()->addUser(Xmpp::User(fresh), false);
    // The share has to create the history itself. If one existed already, the check after the
    // share would prove nothing.
    ASSERT_FALSE(Histories::find(fresh));
    const QString text = QStringLiteral("caf\u00e9 \u8ba1\u5212");
    ASSERT_TRUE(mainWidget()->shareLinkTo(fresh, QStringLiteral("https://b.test/"), text));
    ASSERT_TRUE(Histories::find(fresh));
    ASSERT_TRUE(opened(fresh));
    // The link and its line feed take 16 units. The text adds 7, as the accented letter and the
    // two Chinese characters count one each, which gives 23.
    EXPECT_EQ(fieldState(), QStringLiteral("https://b.test/\n") + text + QStringLiteral(" [16,23]"));
    // The saved cursor counts UTF-16 units: an emoji counts two.
    ASSERT_TRUE(mainWidget()->shareLinkTo(QStringLiteral("u1002"), QStringLiteral("l"),
                                          QStringLiteral("\U0001F600!")));
    // Read from the history's draft instead of the field. "l" and the line feed end at 2, then the
    // emoji adds two units and the exclamation mark one, which makes 5.
    const MessageCursor& saved = Histories::find(QStringLiteral("u1002"))->draftCursor;
    EXPECT_EQ(QStringLiteral("%1,%2").arg(saved.anchor).arg(saved.position), QStringLiteral("2,5"));

    // Into the open chat: the field takes it at once, and the focus from
    // wherever the chooser's click left it; an empty text leaves the cursor
    // after the line feed.
    mainWidget()->showPeerHistory(fresh, QString());
    ASSERT_TRUE(opened(fresh));
    // Moves the focus away on purpose; the assertion below makes sure it left the field, so that
    // the last check shows the share brought it back.
    mainWidget()->setFocus();
    ASSERT_NE(window()->focusWidget(), field());
    ASSERT_TRUE(mainWidget()->shareLinkTo(fresh, QStringLiteral("qv://x"), QString()));
    EXPECT_EQ(page()->history()->peerName(), fresh);
    EXPECT_EQ(fieldState(), QStringLiteral("qv://x\n [7,7]"));
    EXPECT_EQ(window()->focusWidget(), field());
}

TEST_F(Sharing, TheChooserHandsEachFormToItsOperation) {
    struct Case {
        const char* what;
        // A function rather than a ready chooser, so that each one is built in its own turn and
        // deleted before the next is made.
        std::function<HistoryHider*()> make;
        QString question;
    };
    QWidget* main = mainWidget();
    QTemporaryDir dir;
    // Nothing is written at this path: the chooser needs only the file's name for its question.
    const QString one = dir.filePath(QStringLiteral("plan.txt"));
    for (const Case& c : std::vector<Case>{
             {"link", [&] { return HistoryHider::forLink(main, QStringLiteral("https://c.test"), QStringLiteral("t")); },
              QStringLiteral("Forward to Bruno Keller?")},
             {"articles", [&] { return HistoryHider::forArticles(main, QStringLiteral("[{}]")); },
              QStringLiteral("Forward to Bruno Keller?")},
             {"one file", [&] { return HistoryHider::forFiles(main, {one}); },
              QStringLiteral("Send \u00abplan.txt\u00bb to Bruno Keller?")},
             {"files", [&] { return HistoryHider::forFiles(main, {one, one}); },
              QStringLiteral("Send selected files to Bruno Keller?")},
         }) {
        SCOPED_TRACE(c.what);
        HistoryHider* chooser = c.make();
        EXPECT_TRUE(chooser->hasContent());
        EXPECT_TRUE(chooser->offerPeer(QStringLiteral("u1002")));
        EXPECT_EQ(chooser->questionText(), c.question);
        // The chooser was not handed to the main widget's layer, so the test disposes of it
        // itself.
        delete chooser;
    }
    // A text without a link is not enough to share, and neither is an empty list of files.
    for (HistoryHider* empty :
         {HistoryHider::forLink(main, QString(), QStringLiteral("t")), HistoryHider::forFiles(main, {})}) {
        EXPECT_FALSE(empty->hasContent());
        delete empty;
    }

    // The link form, confirmed in the chooser shown over the chat.
    mainWidget()->openInternalUrl(QStringLiteral("qv://msg_url?url=https%3A%2F%2Fd.test%2Fq&text=read%20me"));
    auto* chooser = dynamic_cast<HistoryHider*>(mainWidget()->forwardChooser());
    ASSERT_TRUE(chooser);
    mainWidget()->confirmForwardTarget(QStringLiteral("u1002"));
    // forward() acts on the chosen target, so the choice is verified before it is called.
    ASSERT_TRUE(chooser->hasChosenTarget());
    chooser->forward();
    ASSERT_TRUE(opened(QStringLiteral("u1002")));
    EXPECT_EQ(fieldState(), QStringLiteral("https://d.test/q\nread me [17,24]"));
    // The chooser goes away in its own time, so its absence is awaited through the main widget and
    // the local pointer is not used again.
    EXPECT_TRUE(waitUntil([] { return !mainWidget()->forwardChooser(); }, 20000));
}

TEST_F(Sharing, FilesGoEachAsAFile) {
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("shot.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(notes);
    // The write must report all 6 bytes, so a short file fails here rather than as a puzzling
    // share result later.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("notes\n") == 6);
    file.close();

    const QString target = QStringLiteral("u1003");
    // Has to be read before sending, or the new messages could not be told from the earlier ones.
    const QString before = lastOf(target);
    // The missing file stands between two real ones. Three paths must give two messages: the gap
    // is skipped, and notes.txt after it still goes.
    mainWidget()->sendFilesTo(target, {picture, dir.filePath(QStringLiteral("gone.txt")), notes});
    ASSERT_TRUE(opened(target));
    ASSERT_TRUE(waitUntil([&] { return newMessages(target, before).size() == 2; }, 5000));
    for (const Message* message : newMessages(target, before)) {
        EXPECT_EQ(message->type(), Message::File) << "a picture shared as a file stays a file";
    }
}

TEST_F(Sharing, ArticlesBecomeArticleMessages) {
    // A chat never opened: its history is made and the articles go.
    const QString group = QStringLiteral("u1001_1");
    ASSERT_TRUE(peers()->peer(group));
    // Guards the premise that sendArticles() makes the history; an existing one would hide a
    // failure to do so.
    ASSERT_FALSE(Histories::find(group));
    const QString articles = QStringLiteral(
        R"([{"article_id":"a1","channel_inner_id":"c1","title":"Q1 plan","secret":"x"},)"
        R"({"article_id":"a2","allow_forwarding":"true"}])");
    // The ids come back in the order of the articles, so the last id must also be the last message
    // of the history.
    const QStringList inGroup = mainWidget()->sendArticles(group, articles, false);
    ASSERT_EQ(inGroup.size(), 2);
    ASSERT_TRUE(Histories::find(group));
    EXPECT_EQ(Histories::find(group)->lastMessageId(), inGroup.last());
    QStringList contents;
    for (const QString& id : inGroup) {
        const Message* message = Xmpp::XmppMessageStorage::instance()->message(id);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->type(), Message::ChannelArticle);
        contents << message->content();
    }
    // The filter ran on the way: "secret" is gone, and the text "true" for the switch became
    // false.
    EXPECT_EQ(contents, QStringList({R"([{"article_id":"a1","channel_inner_id":"c1","title":"Q1 plan"}])",
                                     R"([{"allow_forwarding":false,"article_id":"a2"}])"}));
    // The server took them.
    EXPECT_TRUE(waitUntil(
        [&] {
            // An empty list would satisfy all_of at once; the size asserted above rules that out.
            // The messages themselves were also checked in the loop, so message(id) can be
            // dereferenced here.
            return std::all_of(inGroup.begin(), inGroup.end(), [](const QString& id) {
                return Xmpp::XmppMessageStorage::instance()->message(id)->state() == Message::Success;
            });
        },
        10000));
    // A text that does not parse sends nothing and reports it as an empty list.
    EXPECT_TRUE(mainWidget()->sendArticles(group, QStringLiteral("not json"), false).isEmpty());

    // Forwarding an article message builds it anew with the same filter.
    Message* source = storeMessage(QStringLiteral("article-src"), QStringLiteral("u1003"), QStringLiteral("u1003"),
                                   false, Message::ChannelArticle);
    // The raw content carries a key outside the filter. A forward that merely copied the message
    // would keep "extra", so its absence in the copy shows the content was rebuilt.
    source->setContent(QStringLiteral(R"([{"article_id":"a3","extra":1,"allow_forwarding":true}])"));
    const QStringList copies = mainWidget()->sendForwardedMessages(group, source->uniqueId(), false);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(Xmpp::XmppMessageStorage::instance()->message(copies.first())->content(),
              QStringLiteral(R"([{"allow_forwarding":true,"article_id":"a3"}])"));

    // From the browser: an unknown peer gets nothing; a friend's chat opens
    // with the articles in it.
    const QString friendName = QStringLiteral("u1002");
    // Both an unknown name and an empty one must be ignored without opening a chat for them.
    mainWidget()->shareBrowserArticlesTo(QStringLiteral("u9999"), articles);
    mainWidget()->shareBrowserArticlesTo(QString(), articles);
    EXPECT_FALSE(page()->history() && page()->history()->peerName() == QStringLiteral("u9999"));
    // Taken after the ignored shares and just before the real one, so that only the two articles
    // sent through the chooser are counted.
    const QString before = lastOf(friendName);
    mainWidget()->shareTextToFriend(articles);
    auto* chooser = dynamic_cast<HistoryHider*>(mainWidget()->forwardChooser());
    ASSERT_TRUE(chooser);
    mainWidget()->confirmForwardTarget(friendName);
    chooser->forward();
    ASSERT_TRUE(opened(friendName));
    EXPECT_EQ(newMessages(friendName, before).size(), 2);

    // Stored into the own chat while it is open: the open list shows them.
    const QString self = QStringLiteral("u1001");
    // The own chat is opened before storing. Opened afterwards, it could load the articles from
    // the store, and the test would not show that an already open list takes them in.
    mainWidget()->showPeerHistory(self, QString());
    ASSERT_TRUE(opened(self));
    const QStringList storedIds = mainWidget()->storeBrowserArticles(self, articles);
    ASSERT_EQ(storedIds.size(), 2);
    // Waits for the last stored id to get a place in the list, which happens some time after
    // storeBrowserArticles() returns.
    EXPECT_TRUE(waitUntil([&] { return page()->list()->placedItem(storedIds.last()) != nullptr; }, 20000));
}

// On the X screen (window_share_screen_100 and _200): the files form's
// question, then a link and its text chosen for a chat with a real click on
// Send, landing in the field with the text selected; each pictured.
TEST_F(Sharing, OnAScreenTheShareFormsAskAndTheLinkLandsInTheField) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        GTEST_SKIP() << "pictures are taken on the X screen only";
    }
    window()->resize(1000, 800);
    window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    const QString folder = qEnvironmentVariable("TVX_BINARY_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    // Used only in the picture's file name, so that runs at different scales do not overwrite each
    // other's pictures.
    const QString scale = qEnvironmentVariable("TVX_SCREEN_SCALE", QStringLiteral("100"));
    auto picture = [&](const char* name) {
        // Lets animations and repaints finish before the grab.
        settle(300);
        EXPECT_TRUE(window()->grab().save(QStringLiteral("%1/share-%2-%3.png").arg(folder, name, scale)));
    };

    // The file need not exist, as the form is only asked for its question and then hidden without
    // sending.
    mainWidget()->showForwardLayer(HistoryHider::forFiles(mainWidget(), {QStringLiteral("/tmp/votes 2026.xlsx")}));
    mainWidget()->choosePeer(QStringLiteral("u1003"), QString());
    picture("files-question");
    // The files form has to be on its way out before the link form opens, or the next picture
    // could show both.
    mainWidget()->forwardChooser()->startHide();
    settle(100);

    mainWidget()->openInternalUrl(QStringLiteral("qv://msg_url?url=https%3A%2F%2Fdocs.tarno.test%2Fplan&text=Q1%20plan"));
    mainWidget()->choosePeer(QStringLiteral("u1002"), QString());
    picture("link-question");
    // In wide mode the question stands in the chooser with its own buttons, and Send is found as
    // the rightmost visible child. A button added to the right of it would be clicked instead.
    // Otherwise the question comes in a box, which is confirmed without a real click.
    if (App::wideMode()) {
        auto* chooser = dynamic_cast<HistoryHider*>(mainWidget()->forwardChooser());
        ASSERT_TRUE(chooser);
        QWidget* send = rightmostShownChild(chooser);
        ASSERT_TRUE(send);
        const QPoint at = send->mapToGlobal(send->rect().center());
        // The click is made by another process and arrives through the X server, so a zero exit
        // code says only that it was sent; opened() below waits for its effect.
        ASSERT_TRUE(QProcess::execute(QStringLiteral("xdotool"), {"mousemove", QString::number(at.x()),
                                                                  QString::number(at.y()), "click", "1"}) == 0);
    } else {
        confirmShownBox();
    }
    ASSERT_TRUE(opened(QStringLiteral("u1002")));
    picture("link-in-field");
    // The link has 28 characters, so the text starts at 29 after the line feed, and its 7
    // characters end at 36.
    EXPECT_EQ(fieldState(), QStringLiteral("https://docs.tarno.test/plan\nQ1 plan [29,36]"));
}
