// The chat page's input bar on the real stores: drafts with their cursor and
// reply across chat switches and a restart, mentions and hashtags, the bot
// menu, what a hostile paste does, and on a real X screen what a user types.
#include "gui_test_support.h"
#include "style_test_support.h"
#include "history_fixture.h"

#include "dialogs/dialog_row.h"
#include "dialogs/dialog_row_painter.h"
#include "gui/animation.h"
#include "gui/flat_button.h"
#include "gui/text/link_actions.h"
#include "historyUI/bot_menu_bar.h"
#include "historyUI/dropdown.h"
#include "historyUI/history_input_bar.h"
#include "historyUI/mentions_dropdown.h"
#include "historyUI/message_field.h"
#include "gui/iconed_button.h"
#include "core/crypto_random.h"
#include "storage/localstorage.h"
#include "storage/localkeys.h"
#include "storage/mapfile.h"
#include "storage/peerinputfiles.h"
#include "storage/recenthashtags.h"
#include "storage/settingsfile.h"
#include "storage/settingsvalues.h"
#include "storage/storagehooks.h"
#include "storage/storagepaths.h"
#include "storage/usermap.h"
#include "style/style_constants.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "support/xdotool.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"

#include <QClipboard>
#include <QScreen>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace {

struct SendCall {
    QString text;
    QString replyTo;
    QStringList names;
    bool attention = false;
};

}  // namespace

class InputBarTest : public HistoryTest {
protected:
    void SetUp() override {
        HistoryTest::SetUp();
        startLocalStorage();
        ASSERT_EQ(Local::readMap(QByteArray()), Local::ReadMapFailed);
        page_.resize(600, 500);
        makeBar();
    }
    void TearDown() override {
        bar_.reset();
        linkActions() = LinkActions();
        Local::recentHashtags().clear();
        Local::stop();
        resetLocal();
        Local::setUserBasePath(QString());
        Local::setBasePath(QString());
        Local::setWorkingDir(QString());
        HistoryTest::TearDown();
    }

    static void resetLocal() {
        Local::settings() = Local::SettingsValues();
        Local::userMap() = Local::UserMap();
        Local::localKey().clear();
        Local::passKey().clear();
        Local::hooks() = Local::StorageHooks();
    }
    void startLocalStorage() {
        initOpenSsl();
        resetLocal();
        // The program's one working folder holds the databases and the files.
        Local::readSettings(dir_.path() + QLatin1Char('/'));
    }
    void makeBar() {
        bar_ = std::make_unique<HistoryInputBar>(&page_);
        bar_->setGeometry(0, 300, 600, 200);
        QObject::connect(bar_.get(), &HistoryInputBar::sendRequested, bar_.get(),
                         [this](const QString& text, const QString& reply, const QStringList& names, bool attention) {
                             sent_.push_back({text, reply, names, attention});
                         });
        page_.show();
    }
    // Everything in memory forgotten, the stores and the map read again.
    void restart() {
        bar_.reset();
        Histories::clear();
        Local::stop();
        MessageStoreTest::restart();
        startLocalStorage();
        ASSERT_EQ(Local::readMap(QByteArray()), Local::ReadMapDone);
        // The peers as the sign-in restores them.
        Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
        for (const char* id : {"u1001", "u2", "u3"}) {
            Xmpp::User record{QString::fromLatin1(id)};
            record.setNickname(QStringLiteral("nick ") + QLatin1String(id));
            peers->addUser(record, false);
        }
        Xmpp::Group group(QStringLiteral("u2_1"));
        group.setMembers({QStringLiteral("u2"), QStringLiteral("u1001"), QStringLiteral("u3")});
        peers->addGroup(group, false);
        makeBar();
    }
    MessageField* field() const { return bar_->field(); }
    // The chat list paints the chat's row, draft preview and all.
    static void paintListRow(const char* peer) {
        DialogRow row;
        row.history = Histories::findOrInsert(QString::fromLatin1(peer), 0);
        QImage image(400, 62, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        paintDialogRow(p, &row, image.width(), false, false, false);
    }
    void select(int anchor, int position) {
        QTextCursor cursor = field()->textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        field()->setTextCursor(cursor);
    }
    // The field holds the text, selected from anchor to position, and
    // replies to reply.
    void expectDraft(const QString& text, int anchor, int position, const QString& reply) {
        EXPECT_EQ(field()->composedText(), text);
        EXPECT_EQ(field()->textCursor().anchor(), anchor);
        EXPECT_EQ(field()->textCursor().position(), position);
        EXPECT_EQ(bar_->replyTo(), reply);
    }

    QWidget page_;
    std::unique_ptr<HistoryInputBar> bar_;
    std::vector<SendCall> sent_;
};

TEST_F(InputBarTest, DraftCursorAndReplyComeBackAfterSwitchingChatsAndARestart) {
    stored("m1", "u2", at(1, 10));
    History* chat = Histories::findOrInsert("u2", 0);
    bar_->setHistory(chat);
    QTest::keyClicks(field(), "hello world");
    select(6, 11);
    bar_->setReplyTo("m1");

    bar_->setHistory(Histories::findOrInsert("u2_1", 0));
    EXPECT_TRUE(field()->composedText().isEmpty());
    EXPECT_TRUE(bar_->replyTo().isEmpty());
    QTest::keyClicks(field(), "for the team");
    EXPECT_EQ(chat->draftText, "hello world");

    bar_->setHistory(chat);
    expectDraft("hello world", 6, 11, "m1");

    restart();
    bar_->setHistory(Histories::findOrInsert("u2", 0));
    expectDraft("hello world", 6, 11, "m1");
    bar_->setHistory(Histories::findOrInsert("u2_1", 0));
    EXPECT_EQ(field()->composedText(), "for the team");
}

// After a start the chat list paints the rows, with their drafts, before
// the user opens a chat: the chat must still get its reply and cursor.
TEST_F(InputBarTest, ADraftTheChatListShowedFirstComesBackWithItsReplyAndCursor) {
    stored("m1", "u2", at(1, 10));
    bar_->setHistory(Histories::findOrInsert("u2", 0));
    QTest::keyClicks(field(), "hello world");
    select(6, 11);
    bar_->setReplyTo("m1");
    bar_->setHistory(Histories::findOrInsert("u2_1", 0));
    bar_->setReplyTo("m1");
    bar_->setHistory(nullptr);

    restart();
    paintListRow("u2");
    paintListRow("u2_1");
    EXPECT_EQ(Histories::findOrInsert("u2", 0)->draftText, "hello world");
    bar_->setHistory(Histories::findOrInsert("u2", 0));
    expectDraft("hello world", 6, 11, "m1");
    // A reply with no text yet shows no draft in the list, yet is one.
    bar_->setHistory(Histories::findOrInsert("u2_1", 0));
    EXPECT_TRUE(field()->composedText().isEmpty());
    EXPECT_EQ(bar_->replyTo(), "m1");

    // Kept so on disk for the next start.
    bar_->setHistory(nullptr);
    restart();
    paintListRow("u2");
    bar_->setHistory(Histories::findOrInsert("u2", 0));
    EXPECT_EQ(bar_->replyTo(), "m1");
}

// A switch of the security mode lets every history go and loads the chat
// list afresh in the same run: the drafts stay the user's.
TEST_F(InputBarTest, DraftsSurviveTheChatDataBeingLoadedAgain) {
    stored("m1", "u2", at(1, 10));
    bar_->setHistory(Histories::findOrInsert("u2_1", 0));
    QTest::keyClicks(field(), "from the last run");
    bar_->setHistory(nullptr);
    restart();
    // This run: one chat's draft only seen in the list, one typed.
    paintListRow("u2_1");
    bar_->setHistory(Histories::findOrInsert("u2", 0));
    QTest::keyClicks(field(), "typed now");
    bar_->setReplyTo("m1");

    const auto reload = [this] {
        // As the chat page does at the reload: it lets the chat go first.
        bar_->setHistory(nullptr);
        Histories::clear();
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        reload();
        paintListRow("u2");
        paintListRow("u2_1");
        EXPECT_EQ(Histories::findOrInsert("u2", 0)->draftText, "typed now");
        EXPECT_EQ(Histories::findOrInsert("u2_1", 0)->draftText, "from the last run");
        bar_->setHistory(Histories::findOrInsert("u2", 0));
        EXPECT_EQ(field()->composedText(), "typed now");
        EXPECT_EQ(bar_->replyTo(), "m1");
        bar_->setHistory(Histories::findOrInsert("u2_1", 0));
        EXPECT_EQ(field()->composedText(), "from the last run");
    }
    // Once gone from the field, a draft stays gone after a reload.
    field()->setTextWithoutAnimation(QString());
    reload();
    bar_->setHistory(Histories::findOrInsert("u2_1", 0));
    EXPECT_TRUE(field()->composedText().isEmpty());

    bar_->setHistory(nullptr);
    restart();
    bar_->setHistory(Histories::findOrInsert("u2", 0));
    EXPECT_EQ(field()->composedText(), "typed now");
}

// The normal mode hides the secure messages: a reply to one, chosen in the
// security mode and kept in the draft, must neither show its text in the
// reply bar nor go out quoted in a message of the normal mode.
TEST_F(InputBarTest, AReplyToASecureMessageIsDroppedInTheNormalMode) {
    stored("m1", "u2", at(1, 10));
    stored("s1", "u2", at(1, 11))->setSecurity(true);
    Local::settings().securityMode = true;
    bar_->setHistory(Histories::findOrInsert("u2", 0));
    bar_->setReplyTo("s1");
    EXPECT_EQ(bar_->replyTo(), "s1");
    QTest::keyClicks(field(), "typed in the security mode");

    // The switch loads the chat data afresh.
    bar_->setHistory(nullptr);
    Local::settings().securityMode = false;
    Histories::clear();
    bar_->setHistory(Histories::findOrInsert("u2", 0));
    EXPECT_EQ(field()->composedText(), "typed in the security mode");
    EXPECT_TRUE(bar_->replyTo().isEmpty());
    bar_->setReplyTo("s1");
    EXPECT_TRUE(bar_->replyTo().isEmpty());
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_TRUE(sent_[0].replyTo.isEmpty());
    // A message of the normal mode is replied to in both modes.
    bar_->setReplyTo("m1");
    EXPECT_EQ(bar_->replyTo(), "m1");
}

TEST_F(InputBarTest, EnterSendsTheTextWithItsReplyAndEmptiesTheDraft) {
    stored("m1", "u2", at(1, 10));
    History* chat = Histories::findOrInsert("u2", 0);
    bar_->setHistory(chat);
    bar_->setAttention(true);
    bar_->setReplyTo("m1");
    EXPECT_EQ(bar_->desiredHeight(),
              int(chatReplyBarHeight + chatToolRowHeight + 2 * chatFieldPadding) +
                  int(3 * (chatSendButton.height - 2 * chatFieldPadding)));
    QTest::keyClicks(field(), "line one");
    QTest::keyClick(field(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(field(), "line two");
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].text, "line one\nline two");
    EXPECT_EQ(sent_[0].replyTo, "m1");
    EXPECT_TRUE(sent_[0].attention);
    EXPECT_TRUE(field()->composedText().isEmpty());
    EXPECT_TRUE(bar_->replyTo().isEmpty());
    EXPECT_TRUE(chat->draftText.isEmpty());
    EXPECT_FALSE(Local::userMap().draftsMap.contains("u2"));

    // A reply target the store does not hold is no reply; Escape drops a
    // reply before it tells the page.
    bar_->setReplyTo("gone");
    EXPECT_TRUE(bar_->replyTo().isEmpty());
    bar_->setReplyTo("m1");
    QSignalSpy cancelled(bar_.get(), &HistoryInputBar::cancelled);
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_TRUE(bar_->replyTo().isEmpty());
    EXPECT_EQ(cancelled.count(), 0);
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);
}

TEST_F(InputBarTest, AMentionChosenFromTheListIsSentAsTheMembersUserName) {
    bar_->setHistory(Histories::findOrInsert("u2_1", 0));
    QTest::keyClicks(field(), "hi @nick");
    MentionsDropdown* list = bar_->mentions();
    ASSERT_FALSE(list->isHidden());
    // The signed-in user is no candidate.
    ASSERT_EQ(list->rows().size(), 2);
    EXPECT_EQ(list->rows()[0].userName, "u2");
    EXPECT_EQ(list->rows()[1].userName, "u3");
    EXPECT_TRUE(bar_->overlaps(QRect(list->mapToGlobal(QPoint(1, 1)), QSize(2, 2))));
    QTest::keyClick(field(), Qt::Key_Down);
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_TRUE(list->isHidden());
    QTest::keyClicks(field(), "there");
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_EQ(sent_.size(), 1u);
    // The chip reads back as its name and a space.
    EXPECT_EQ(sent_[0].text.simplified(), "hi @nick u3 there");
    EXPECT_EQ(sent_[0].names, QStringList{"u3"});

    // The member button opens every member; a choice inserts the mention
    // where the cursor stands.
    bar_->toggleMembers();
    ASSERT_FALSE(list->isHidden());
    EXPECT_EQ(list->rows().size(), 2);
    QTest::keyClick(field(), Qt::Key_Tab);
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[1].names, QStringList{"u2"});
    EXPECT_EQ(sent_[1].text.trimmed(), "@nick u2");

    // A chat that is no group offers no members.
    bar_->setHistory(Histories::findOrInsert("u2", 0));
    QTest::keyClicks(field(), "@nick");
    EXPECT_TRUE(list->isHidden());
}

// Members pick their names; a message that carried a control character of
// one would not go out in the clear, and a name of nothing but them would
// make a mention of nobody.
TEST_F(InputBarTest, AMentionTakesNoControlCharactersFromTheNameAMemberPicked) {
    Xmpp::Group* group = Xmpp::XmppPeerStorage::instance()->group(QStringLiteral("u2_1"));
    group->setMemberNicks(QVariantMap{{QStringLiteral("u2"), QStringLiteral("\x01\x1B\x7F")},
                                      {QStringLiteral("u3"), QStringLiteral("Bad\x01Ni\x1B[2Jck\x85")}});
    bar_->setHistory(Histories::findOrInsert("u2_1", 0));
    MentionsDropdown* list = bar_->mentions();
    bar_->toggleMembers();
    ASSERT_EQ(list->rows().size(), 2);
    EXPECT_EQ(list->rows()[0].title, "nick u2");
    EXPECT_EQ(list->rows()[1].title, "BadNi[2Jck");
    bar_->toggleMembers();

    QTest::keyClicks(field(), "@Bad");
    ASSERT_EQ(list->rows().size(), 1);
    QTest::keyClick(field(), Qt::Key_Return);
    bar_->mentionMember(QStringLiteral("u2"));
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].text.simplified(), "@BadNi[2Jck @nick u2");
    EXPECT_EQ(sent_[0].names, (QStringList{"u3", "u2"}));
}

// A chip is one character of the field, whatever the length of the name it
// spells out: a member's name of 100,000 characters would make one mention
// a message past the field's length, sent as many, and a chip picture as
// wide as the name.
TEST_F(InputBarTest, AMentionOfAHugeNameIsCutShort) {
    Xmpp::Group* group = Xmpp::XmppPeerStorage::instance()->group(QStringLiteral("u2_1"));
    // The cut falls inside the emoji's pair.
    const QString huge = QString(MentionsDropdown::kMaxNameLength - 1, QLatin1Char('x')) +
                         QString::fromUtf8("\xF0\x9F\x98\x80") + QString(100000, QLatin1Char('y'));
    group->setMemberNicks(QVariantMap{{QStringLiteral("u2"), huge}});
    bar_->setHistory(Histories::findOrInsert("u2_1", 0));
    MentionsDropdown* list = bar_->mentions();
    bar_->toggleMembers();
    ASSERT_EQ(list->rows().size(), 2);
    const QString title = list->rows()[0].title;
    EXPECT_EQ(title, QString(MentionsDropdown::kMaxNameLength - 1, QLatin1Char('x')));
    bar_->toggleMembers();

    bar_->mentionMember(QStringLiteral("u2"));
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].text.trimmed(), QLatin1Char('@') + title);
    EXPECT_EQ(sent_[0].names, QStringList{"u2"});
}

// A chip is one character of the field but comes back spelled out: the
// selection must stay on the words it was on.
TEST_F(InputBarTest, ADraftWithAMentionComesBackWithTheSelectionOnTheSameWords) {
    History* group = Histories::findOrInsert("u2_1", 0);
    bar_->setHistory(group);
    QTest::keyClicks(field(), "hi @nick");
    QTest::keyClick(field(), Qt::Key_Down);
    QTest::keyClick(field(), Qt::Key_Return);
    QTest::keyClicks(field(), "there now");
    const int typed = field()->toPlainText().indexOf("there");
    select(typed, typed + 5);

    const auto expectThereSelected = [&](const char* when) {
        const QString text = field()->composedText();
        const int there = text.indexOf("there");
        ASSERT_GT(there, 0) << when;
        EXPECT_EQ(text.simplified(), "hi @nick u3 there now") << when;
        EXPECT_EQ(field()->textCursor().anchor(), there) << when;
        EXPECT_EQ(field()->textCursor().position(), there + 5) << when;
        EXPECT_EQ(field()->textCursor().selectedText(), "there") << when;
    };
    bar_->setHistory(Histories::findOrInsert("u2", 0));
    bar_->setHistory(group);
    expectThereSelected("after a chat switch");
    restart();
    bar_->setHistory(Histories::findOrInsert("u2_1", 0));
    expectThereSelected("after a restart");
}

TEST_F(InputBarTest, HashtagCompletionOffersTheRecentTagsThatStartWithTheTypedOne) {
    Local::recentHashtags() = {{"plan", 5}, {"party", 2}, {"other", 9}};
    bar_->setHistory(Histories::findOrInsert("u2", 0));
    QTest::keyClicks(field(), "#pa");
    MentionsDropdown* list = bar_->mentions();
    ASSERT_FALSE(list->isHidden());
    ASSERT_EQ(list->rows().size(), 1);
    EXPECT_EQ(list->rows()[0].insert, "#party");
    QTest::keyClick(field(), Qt::Key_Tab);
    EXPECT_EQ(field()->composedText(), "#party ");
    EXPECT_TRUE(list->isHidden());
    QTest::keyClicks(field(), "#zz");
    EXPECT_TRUE(list->isHidden());
}

TEST_F(InputBarTest, BotMenuButtonsOpenAddressesOrSendTheirText) {
    struct Case {
        const char* json;
        int buttons;
    };
    const QString menu = QStringLiteral(
        R"([{"name":"Site","type":0,"content":"example.com/help"},{"name":"Hello","type":1,"content":"hi bot"},)"
        R"({"name":"Files","type":0,"content":"file:///etc/passwd"},{"name":"Odd","type":2,"content":"x"},)"
        R"({"name":"Text","type":"1","content":"y"}])");
    QStringList opened;
    linkActions().openInBrowser = [&opened](const QString& url) {
        opened << url;
        return true;
    };
    linkActions().openUrl = [&opened](const QUrl& url) {
        opened << url.toString();
        return true;
    };
    Xmpp::Bot record(QStringLiteral("bot_help"));
    record.setNickname(QStringLiteral("helper"));
    record.setMenuITemsJsonData(menu);
    Xmpp::Bot* bot = Xmpp::XmppPeerStorage::instance()->addBot(record, false);
    ASSERT_TRUE(bot);
    bar_->setHistory(Histories::findOrInsert("bot_help", 0));
    ASSERT_EQ(bar_->botMenu()->buttonCount(), 3);
    bar_->setBotMenuShown(true);
    EXPECT_EQ(bar_->desiredHeight(), int(chatBotMenuHeight));
    EXPECT_TRUE(field()->isHidden());

    QTest::mouseClick(bar_->botMenu()->button(1), Qt::LeftButton);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].text, "hi bot");
    EXPECT_TRUE(sent_[0].names.isEmpty());
    QTest::mouseClick(bar_->botMenu()->button(0), Qt::LeftButton);
    QTest::mouseClick(bar_->botMenu()->button(2), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 20000));
    QTest::qWait(20);
    EXPECT_EQ(opened, QStringList{"http://example.com/help"});

    for (const Case& c : {Case{"not json", 0}, Case{"{\"name\":\"a\",\"type\":1}", 0}, Case{"[1,[],null]", 0},
                          Case{"[{\"name\":\"a\",\"type\":1,\"content\":\"b\"}]", 1}}) {
        bot->setMenuITemsJsonData(QString::fromLatin1(c.json));
        bar_->updateControls();
        EXPECT_EQ(bar_->botMenu()->buttonCount(), c.buttons) << c.json;
        // Without buttons the bar falls back to the text field.
        EXPECT_EQ(field()->isHidden(), bar_->botMenuShown()) << c.json;
        if (c.buttons == 0) {
            EXPECT_FALSE(bar_->botMenuShown()) << c.json;
        }
    }
}

// The bot writes a text button's content, the user presses without seeing
// it: it goes out as the field would have taken it, never hundreds of
// messages in one press nor a text whose stanza the stream refuses.
TEST_F(InputBarTest, ABotTextButtonSendsOnlyWhatTheFieldCouldHold) {
    const QString huge = QStringLiteral("a\x01\x02" "b\r\nc\x7f\td ") + QString(1 << 20, QLatin1Char('x'));
    QJsonObject item{{"name", "Go"}, {"type", 1}, {"content", huge}};
    Xmpp::Bot record(QStringLiteral("bot_flood"));
    record.setMenuITemsJsonData(
        QString::fromUtf8(QJsonDocument(QJsonArray{item}).toJson(QJsonDocument::Compact)));
    ASSERT_TRUE(Xmpp::XmppPeerStorage::instance()->addBot(record, false));
    bar_->setHistory(Histories::findOrInsert("bot_flood", 0));
    bar_->setBotMenuShown(true);
    ASSERT_EQ(bar_->botMenu()->buttonCount(), 1);

    LogCapture log;
    QTest::mouseClick(bar_->botMenu()->button(0), Qt::LeftButton);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].text.size(), MessageField::kMaxLength);
    EXPECT_TRUE(sent_[0].text.startsWith("ab\nc\td xxx")) << sent_[0].text.left(16).toStdString();
    EXPECT_TRUE(log.contains("bot button text"));
}
TEST_F(InputBarTest, AVoiceOnlyGroupShowsNoFieldAndSendsNothing) {
    Xmpp::Group* group = Xmpp::XmppPeerStorage::instance()->group("u2_1");
    ASSERT_TRUE(group);
    group->setVoiceState(true);
    bar_->setHistory(Histories::findOrInsert("u2_1", 0));
    EXPECT_TRUE(field()->isHidden());
    bar_->send();
    EXPECT_TRUE(sent_.empty());
    group->setVoiceState(false);
    bar_->updateControls();
    EXPECT_FALSE(field()->isHidden());
}

// The field's own checks of what is dropped or pasted onto it.
class OpenField : public MessageField {
public:
    using MessageField::canInsertFromMimeData;
    using MessageField::MessageField;
};

TEST_F(InputBarTest, AHugePasteAndControlCharactersNeverBreakTheField) {
    bar_->setHistory(Histories::findOrInsert("u2", 0));
    auto paste = [this](const QString& text) {
        auto* data = new QMimeData;
        data->setText(text);
        QGuiApplication::clipboard()->setMimeData(data);
        field()->paste();
    };
    paste(QStringLiteral("a\x01\x02\x10" "b\r\nc\x7f\td"));
    EXPECT_EQ(field()->composedText(), "ab\nc\td");

    // Files are the page's: the field leaves them alone; a web address is text.
    OpenField open(&page_, QString());
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/x.png")});
    files.setText("/tmp/x.png");
    EXPECT_FALSE(open.canInsertFromMimeData(&files));
    QMimeData link;
    link.setUrls({QUrl("https://example.com/")});
    link.setText("https://example.com/");
    EXPECT_TRUE(open.canInsertFromMimeData(&link));

    field()->setTextWithoutAnimation(QString());
    QElapsedTimer timer;
    timer.start();
    paste(QString(1 << 20, QLatin1Char('x')));
    bar_->send();
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].text.size(), MessageField::kMaxLength);
    EXPECT_LT(timer.elapsed(), 60000);
}

TEST_F(InputBarTest, DropdownFadesInAndOutAndCoversOnlyWhileShown) {
    AnimationManager animations;
    Dropdown menu(&page_, dropdownDefault);
    IconedButton* first = menu.addButton(new IconedButton(nullptr, chatAttachFileItem, QStringLiteral("File")));
    IconedButton* second = menu.addButton(new IconedButton(nullptr, chatAttachPhotoItem, QStringLiteral("Photo")));
    EXPECT_EQ(second->y(), first->y() + first->height());
    EXPECT_GE(menu.height(), first->height() + second->height() + 2 * int(dropdownDefault.border) +
                                 dropdownDefault.contentMargins.top() + dropdownDefault.contentMargins.bottom());
    const QRect global(menu.mapToGlobal(QPoint(menu.width() / 2, menu.height() / 2)), QSize(2, 2));
    EXPECT_FALSE(menu.overlaps(global));
    menu.showStart();
    EXPECT_FALSE(menu.isHidden());
    EXPECT_TRUE(menu.overlaps(global));
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.opacity() == 1.; }, 20000));
    QSignalSpy hiding(&menu, &Dropdown::hidingStarted);
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(hiding.count(), 1);
    EXPECT_TRUE(menu.hiding());
    EXPECT_FALSE(menu.overlaps(global));
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isHidden(); }, 20000));
    // Shown again while fading out, it comes back.
    menu.showStart();
    menu.hideStart();
    menu.showStart();
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.opacity() == 1.; }, 20000));
    EXPECT_FALSE(menu.isHidden());
    menu.hideFast();
    EXPECT_TRUE(menu.isHidden());
}

// On a real X screen at 100 % and 200 %: a group chat's bar with a reply,
// the member list opened by a typed "@" and chosen with real keys, then
// sent with Enter; and a bot's menu row. The pictures go to the build
// folder for a person to look at.
TEST_F(InputBarTest, OnAScreenTheUserTypesAMentionAndSendsIt) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        GTEST_SKIP() << "needs a real X screen";
    }
    stored("m1", "u2_1", at(1, 10));
    Xmpp::Bot record(QStringLiteral("bot_help"));
    record.setNickname(QStringLiteral("helper"));
    record.setMenuITemsJsonData(QStringLiteral(
        R"([{"name":"Open the help pages","type":0,"content":"example.com/help"},{"name":"Say hello","type":1,"content":"hello"}])"));
    Xmpp::XmppPeerStorage::instance()->addBot(record, false);
    for (int scale : {k100, k200}) {
        bar_.reset();
        startGuiAt(scale);
        AnimationManager animations;
        QWidget window;
        window.resize(int(600 * (scale == k200 ? 2 : 1)), int(420 * (scale == k200 ? 2 : 1)));
        auto* bar = new HistoryInputBar(&window);
        std::vector<SendCall> sent;
        QObject::connect(bar, &HistoryInputBar::sendRequested, bar,
                         [&sent](const QString& text, const QString& reply, const QStringList& names, bool) {
                             sent.push_back({text, reply, names, false});
                         });
        auto place = [&] {
            bar->setGeometry(0, window.height() - bar->desiredHeight(), window.width(), bar->desiredHeight());
        };
        QObject::connect(bar, &HistoryInputBar::heightChanged, bar, place);
        bar->setHistory(Histories::findOrInsert("u2_1", 0));
        bar->setReplyTo("m1");
        place();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QPoint field = bar->field()->mapToGlobal(bar->field()->rect().center());
        ASSERT_TRUE(xdotool({"mousemove", QString::number(field.x()), QString::number(field.y())}));
        ASSERT_TRUE(xdotool({"click", "1"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->field()->hasFocus(); }, 5000));
        ASSERT_TRUE(xdotool({"type", "--delay", "30", "hi @nick"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->mentions()->isHidden(); }, 5000)) << scale;
        QTest::qWait(200);
        const QString suffix = QString::number(scale == k100 ? 100 : 200);
        const QPixmap mention = window.screen()->grabWindow(window.winId());
        EXPECT_TRUE(mention.save(TestEnvironment::binaryDir() + "/chat-input-mention-" + suffix + ".png"));
        ASSERT_TRUE(xdotool({"key", "Down", "Return"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->mentions()->isHidden(); }, 5000));
        ASSERT_TRUE(xdotool({"type", "--delay", "30", "look"}));
        ASSERT_TRUE(xdotool({"key", "Return"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sent.empty(); }, 5000)) << scale;
        EXPECT_EQ(sent[0].text.simplified(), "hi @nick u3 look");
        EXPECT_EQ(sent[0].names, QStringList{"u3"});
        EXPECT_EQ(sent[0].replyTo, "m1");

        bar->setHistory(Histories::findOrInsert("bot_help", 0));
        bar->setBotMenuShown(true);
        place();
        QTest::qWait(300);
        const QPixmap menu = window.screen()->grabWindow(window.winId());
        EXPECT_TRUE(menu.save(TestEnvironment::binaryDir() + "/chat-input-bot-menu-" + suffix + ".png"));
        const QPoint hello = bar->botMenu()->button(1)->mapToGlobal(bar->botMenu()->button(1)->rect().center());
        ASSERT_TRUE(xdotool({"mousemove", QString::number(hello.x()), QString::number(hello.y())}));
        ASSERT_TRUE(xdotool({"click", "1"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return sent.size() == 2; }, 5000)) << scale;
        EXPECT_EQ(sent[1].text, "hello");
        delete bar;
    }
    startGuiAt(k100);
}
