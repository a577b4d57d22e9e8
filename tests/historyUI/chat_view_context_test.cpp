// The message context menu of the chat page: which entries it offers for
// which message, chat and spot, and what each entry does to the message the
// menu was opened on, on the real message store.
#include "held_loader.h"
#include "history_page_fixture.h"
#include "media_recorders.h"
#include "placed_messages.h"

#include "app/chat_background.h"
#include "app/interaction_slots.h"
#include "app/media_records.h"
#include "gui/image.h"
#include "gui/popup_menu.h"
#include "history/history_item.h"
#include "history/records/media_records.h"
#include "historyUI/context_menu_entries.h"
#include "historyUI/history_input_bar.h"
#include "historyUI/history_widget.h"
#include "historyUI/message_field.h"
#include "xmpp/model/attachment.h"
#include "support/file_size_limit.h"
#include "xmpp/store/peerstore.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

using Chat = ContextMenuSubject::Chat;
using Spot = ContextMenuSubject::Spot;
using A = ContextAction;

// Keeps the order of the entries and drops their texts. QVector equality compares position by
// position, so the table below checks the order of the menu as well as its contents.
QVector<A> actionsOf(const ContextMenuSubject& subject) {
    QVector<A> actions;
    for (const ContextEntry& entry : contextMenuEntries(subject)) {
        actions << entry.action;
    }
    return actions;
}

// Fields not set here keep the defaults of ContextMenuSubject, so a table row only spells out what
// departs from them.
ContextMenuSubject subject(Xmpp::Message::ChatMessageType type, bool outgoing, Chat chat, Spot spot = Spot::Bubble) {
    ContextMenuSubject s;
    s.type = type;
    s.outgoing = outgoing;
    s.chat = chat;
    s.spot = spot;
    // Only a plain text counts as having words to copy. An Image or File subject built here
    // therefore gets no CopyText entry, as the picture and file rows expect.
    s.hasText = type == Xmpp::Message::Text;
    return s;
}

}  // namespace

// Works on plain subjects alone: no page, store or clipboard is involved, so a row that fails
// points at the choice of entries and not at the page.
TEST(ChatViewContextEntries, FollowTheMessageTheChatAndThePointer) {
    using M = Xmpp::Message;
    struct Case {
        const char* what;
        ContextMenuSubject subject;
        QVector<A> actions;
    };
    // Takes the subject by value, so the change lands on a copy that is returned and can stand
    // directly in a table row. Because the parameter is a std::function with a fixed signature,
    // the rows can pass lambdas with auto&.
    auto with = [](ContextMenuSubject s, const std::function<void(ContextMenuSubject&)>& change) {
        change(s);
        return s;
    };
    // Each row gives the full list, so an entry too many fails just as a missing one does. In the
    // web link row, for example, the subject is still a Text with hasText set, so CopyText stays
    // in the list behind OpenLink and CopyLink.
    const Case cases[] = {
        {"received text from a colleague", subject(M::Text, false, Chat::User),
         {A::Reply, A::CopyText, A::Forward, A::Delete}},
        {"own text to a colleague", subject(M::Text, true, Chat::User),
         {A::CopyText, A::Forward, A::Delete, A::RemoteDestroy}},
        {"text in the own chat", subject(M::Text, true, Chat::Self), {A::CopyText, A::Forward, A::Delete}},
        {"customer service: no reply, no remote destroy", subject(M::Text, false, Chat::CustomerService),
         {A::CopyText, A::Forward, A::Delete}},
        {"own text to customer service", subject(M::Text, true, Chat::CustomerService),
         {A::CopyText, A::Forward, A::Delete}},
        {"channel article", subject(M::ChannelArticle, false, Chat::Channel), {A::OpenArticle, A::Forward, A::Delete}},
        {"web link under the pointer",
         with(subject(M::Text, false, Chat::User, Spot::Link), [](auto& s) { s.webLink = true; }),
         {A::Reply, A::OpenLink, A::CopyLink, A::CopyText, A::Forward, A::Delete}},
        {"a range of the text selected",
         with(subject(M::Text, false, Chat::User), [](auto& s) { s.textSelected = true; }),
         {A::Reply, A::CopySelectedText, A::Forward, A::Delete}},
        {"picture under the pointer", subject(M::Image, false, Chat::User, Spot::Media),
         {A::Reply, A::OpenImage, A::SaveImage, A::CopyImage, A::Forward, A::Delete}},
        {"picture outside it", subject(M::Image, false, Chat::User), {A::Reply, A::Forward, A::Delete}},
        {"file not on this computer", subject(M::File, false, Chat::User, Spot::Media),
         {A::Reply, A::OpenFile, A::SaveFile, A::Forward, A::Delete}},
        {"file on this computer",
         with(subject(M::File, false, Chat::User, Spot::Media), [](auto& s) { s.localFile = true; }),
         {A::Reply, A::OpenFile, A::SaveFile, A::ShowInFolder, A::Forward, A::Delete}},
        {"video while it downloads",
         with(subject(M::Video, false, Chat::User, Spot::Media), [](auto& s) { s.downloading = true; }),
         {A::Reply, A::CancelDownload, A::Forward, A::Delete}},
        {"group sender's name: only the mention", subject(M::Text, false, Chat::Group, Spot::Sender),
         {A::MentionSender}},
        {"voice-only group: no mention", with(subject(M::Text, false, Chat::Group, Spot::Sender),
                                               [](auto& s) { s.voiceOnly = true; }),
         {A::Reply, A::CopyText, A::Forward, A::Delete}},
        {"group, own message, remote destroy allowed",
         with(subject(M::Text, true, Chat::Group), [](auto& s) { s.groupRemoteDestroy = true; }),
         {A::CopyText, A::Forward, A::Delete, A::RemoteDestroy, A::ToggleAttention}},
        {"group, own message, remote destroy off, muted",
         with(subject(M::Text, true, Chat::Group), [](auto& s) { s.muted = true; }),
         {A::CopyText, A::Forward, A::Delete}},
        {"group owner: received message, marked",
         with(subject(M::Text, false, Chat::Group), [](auto& s) { s.ownerOrManager = true; }),
         {A::Reply, A::CopyText, A::Forward, A::Delete, A::ToggleAttention}},
        {"group, own message some members read",
         with(subject(M::Text, true, Chat::Group), [](auto& s) { s.readState = Xmpp::Message::groupSomeoneRead; }),
         {A::CopyText, A::Forward, A::Delete, A::ToggleAttention, A::ReadStatus}},
        {"voice message in a voice-only group: no attention",
         with(subject(M::Audio, true, Chat::Group), [](auto& s) { s.voiceOnly = s.ownerOrManager = true; }),
         {A::Forward, A::Delete, A::RemoteDestroy}},
        {"vote: nothing but delete", with(subject(M::GroupVote, true, Chat::Group), [](auto& s) {
             // The same role gives the owner ToggleAttention on a received text above; here the
             // message type outweighs it and Delete is all that is left.
             s.ownerOrManager = true;
         }),
         {A::Delete}},
        {"an article that forbids forwarding",
         with(subject(M::ChannelArticle, false, Chat::Channel), [](auto& s) { s.forwardable = false; }),
         {A::OpenArticle, A::Delete}},
        {"a bot's chat that is not public", subject(M::Text, false, Chat::Bot), {A::CopyText, A::Delete}},
        {"a public bot's", with(subject(M::Text, false, Chat::Bot), [](auto& s) { s.publicBot = true; }),
         {A::CopyText, A::Forward, A::Delete}},
    };
    for (const Case& c : cases) {
        // Adds the row's description to a failure message, since the loop reports the same source
        // line for every row. EXPECT_EQ then lets the remaining rows run after a failure.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(actionsOf(c.subject), c.actions);
    }
}

// Uses received messages in a user chat, where Delete closes the list. An own text there would end
// with RemoteDestroy, and back() would find the wrong entry. Video and Card show the general
// wording that kinds without their own text fall back to.
TEST(ChatViewContextEntries, NameTheMediaKind) {
    using M = Xmpp::Message;
    const std::pair<M::ChatMessageType, QString> cases[] = {
        {M::Image, "Delete Image"}, {M::Audio, "Delete Audio"}, {M::File, "Delete File"},
        {M::Video, "Delete Message"}, {M::Card, "Delete Message"}};
    for (const auto& [type, text] : cases) {
        const QVector<ContextEntry> entries = contextMenuEntries(subject(type, false, Chat::User));
        // back() on an empty vector is undefined, so the test has to stop here instead of going
        // on.
        ASSERT_FALSE(entries.isEmpty());
        EXPECT_EQ(entries.back(), (ContextEntry{A::Delete, text}));
    }
}

// Runs the real page with a recording shell in place of the one that would open folders and file
// dialogs, so a test can read back what an entry asked for.
class ChatViewContext : public ChatPageTest {
protected:
    // The base fixture is set up first, and the shell is registered before the page is shown, so
    // the page never runs without it.
    void SetUp() override {
        ChatPageTest::SetUp();
        App::initBackground(App::kDefaultBackgroundId, QImage(), true);
        setMediaShell(&shell);
        showPage();
    }
    // The page goes first, while the shell it may call is still registered. The registered pointer
    // is then cleared because the shell is a member and dies with the fixture. The clipboard
    // belongs to the whole process, so text left in it could make a later test pass or fail
    // wrongly.
    void TearDown() override {
        page.reset();
        setMediaShell(nullptr);
        QApplication::clipboard()->clear();
        ChatPageTest::TearDown();
    }
    // The minute serves twice: as the time of the message and, plus one, as the number passed to
    // make(), so minute 1 gives 2. Use a different minute for each message of a chat. Callers set
    // content or attachments through the returned pointer after the message was added, so they
    // depend on the store holding this same object; do so before open().
    Xmpp::Message* storedAt(const QString& id, const QString& with, const QString& src, int minute,
                            Xmpp::Message::ChatMessageType type = Xmpp::Message::Text,
                            Xmpp::Message::MessageDir dir = Xmpp::Message::Recv) {
        Xmpp::Message* message = make(id, with, src, at(2, 9, minute).toMSecsSinceEpoch(), quint64(minute + 1), dir);
        message->setType(type);
        message->setReadState(Xmpp::Message::Read);
        messages()->addMessage(with, message);
        return message;
    }
    // Waits until the item has a place in the list, not just until the page has switched, because
    // menuRows() needs its position. Returns false when the wait runs out, so callers assert on
    // it.
    bool open(const QString& peer, const QString& id) {
        page->showHistory(peer, QString());
        return waitFor([&] { return page->list()->placedItem(id) != nullptr; });
    }
    // The menu the list makes at the item's middle, with its rows.
    QStringList menuRows(const QString& id) {
        HistoryItem* item = page->list()->placedItem(id);
        if (!item) {
            return {};
        }
        // Half the height below the item's top: an item at 100 that is 40 high is hit at 120.
        const int y = page->list()->itemTop(item) + item->height / 2;
        // The caller owns the menu, and it is destroyed on return. What outlasts it is the context
        // message id that making the menu has set, which choose() then works with.
        std::unique_ptr<PopupMenu> menu(page->list()->makeContextMenu(QPoint(page->list()->width() / 2, y)));
        QStringList rows;
        // The first empty row text ends the walk, and a null menu yields no rows at all.
        for (int i = 0; menu && !menu->rowText(i).isEmpty(); ++i) {
            rows << menu->rowText(i);
        }
        return rows;
    }
    // Triggers the action without going through a menu, so it also reaches actions the menu would
    // not offer. The target is App::contextMessageId(), which must be set beforehand, by
    // menuRows() or by hand.
    static void choose(ContextAction action) { ContextActions::instance().trigger(action); }

    // Records each request as a string in calls, such as "folder " followed by the path; chosen is
    // the path it answers a save question with.
    RecordingShell shell;
};

TEST_F(ChatViewContext, TheMenuNamesTheMessageUnderItAndItsEntriesActOnIt) {
    storedAt(QStringLiteral("t1"), QStringLiteral("u2"), QStringLiteral("u2"), 1)->setContent(QStringLiteral("first"));
    storedAt(QStringLiteral("t2"), QStringLiteral("u2"), QStringLiteral("u2"), 2)->setContent(QStringLiteral("second"));
    ASSERT_TRUE(open(QStringLiteral("u2"), QStringLiteral("t2")));

    // The menu is opened on the older of the two messages, so an entry that acted on the newest
    // one would be caught below.
    EXPECT_EQ(menuRows(QStringLiteral("t1")), (QStringList{"Reply", "Copy Text", "Forward Message", "Delete Message"}));
    EXPECT_EQ(App::contextMessageId(), QStringLiteral("t1"));

    choose(ContextAction::CopyText);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("first"));
    choose(ContextAction::Reply);
    EXPECT_EQ(page->inputBar()->replyTo(), QStringLiteral("t1"));

    // A context id of another chat is left alone.
    storedAt(QStringLiteral("o1"), QStringLiteral("u2_1"), QStringLiteral("u3"), 3);
    // This message is in the store and could be found by its id; only its chat differs from the
    // open one. The reply and clipboard left by the steps above serve as markers: either action
    // going through would be expected to replace them.
    App::setContextMessageId(QStringLiteral("o1"));
    choose(ContextAction::Reply);
    choose(ContextAction::CopyText);
    EXPECT_EQ(page->inputBar()->replyTo(), QStringLiteral("t1"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("first"));
}

// Checks two separate barriers: the menu leaves the entry out, and the action itself refuses when
// triggered directly.
TEST_F(ChatViewContext, ASelfDestroyMessagesWordsAreNeverCopied) {
    Xmpp::Message* burn = storedAt(QStringLiteral("b1"), QStringLiteral("u2"), QStringLiteral("u2"), 1);
    burn->setContent(QStringLiteral("the secret"));
    burn->setBurnType(Xmpp::Message::BurnShould);
    ASSERT_TRUE(open(QStringLiteral("u2"), QStringLiteral("b1")));
    EXPECT_FALSE(menuRows(QStringLiteral("b1")).contains(QStringLiteral("Copy Text")));
    // A known text tells an untouched clipboard from one that was emptied or overwritten.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    App::setContextMessageId(QStringLiteral("b1"));
    choose(ContextAction::CopyText);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(ChatViewContext, TheSendersMentionGoesIntoTheField) {
    storedAt(QStringLiteral("g1"), QStringLiteral("u2_1"), QStringLiteral("u3"), 1);
    ASSERT_TRUE(open(QStringLiteral("u2_1"), QStringLiteral("g1")));
    App::setContextMessageId(QStringLiteral("g1"));
    choose(ContextAction::MentionSender);
    // The field gets the sender's display name and not the id: u3 appears as "@nick u3".
    EXPECT_TRUE(page->inputBar()->field()->composedText().contains(QStringLiteral("@nick u3")))
        << page->inputBar()->field()->composedText().toStdString();
}

TEST_F(ChatViewContext, FileEntriesReachTheRecordOfTheMessage) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
    }
    Xmpp::Message* message =
        storedAt(QStringLiteral("f1"), QStringLiteral("u2"), QStringLiteral("u2"), 1, Xmpp::Message::File);
    Xmpp::Attachment attachment;
    attachment.key = QStringLiteral("objects/report");
    attachment.aTitle = QStringLiteral("report.pdf");
    // The nine bytes written to the file above, line break included.
    attachment.size = 9;
    message->setAttachment(attachment);
    Xmpp::Message* voice =
        storedAt(QStringLiteral("a1"), QStringLiteral("u2"), QStringLiteral("u2"), 2, Xmpp::Message::Audio);
    Xmpp::Attachment clip;
    clip.key = QStringLiteral("objects/clip");
    clip.audioLength = 3;
    clip.size = 100;
    voice->setAttachment(clip);
    ASSERT_TRUE(open(QStringLiteral("u2"), QStringLiteral("a1")));
    ASSERT_TRUE(page->list()->placedItem(QStringLiteral("f1")));

    DocumentRecord* document = App::documentRecordById(QStringLiteral("f1"));
    // Gives the record a local copy by hand, so no download has to run first.
    document->file.location = LocalFileRecord::fromPath(path);
    App::setContextMessageId(QStringLiteral("f1"));
    choose(ContextAction::ShowInFolder);
    EXPECT_EQ(shell.calls, QStringList{QStringLiteral("folder ") + path});

    // Save as always asks, even with a local copy.
    shell.calls.clear();
    choose(ContextAction::SaveFile);
    // Must stop the test on failure, since first() on an empty list is invalid.
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_TRUE(shell.calls.first().startsWith(QStringLiteral("ask "))) << shell.calls.first().toStdString();

    // Cancelling the voice message's download resets what it loaded.
    AudioRecord* audio = App::audioRecordById(QStringLiteral("a1"));
    // Half of the clip's 100 bytes, so that the zero expected below can only come from the cancel.
    audio->loadedBytes = 50;
    App::setContextMessageId(QStringLiteral("a1"));
    choose(ContextAction::CancelDownload);
    EXPECT_EQ(audio->loadedBytes, 0);
}

TEST_F(ChatViewContext, APictureSavedOverAFileThatCannotBeWrittenWholeKeepsTheOldFile) {
    // Noise, so that its JPEG is far larger than the disk's room below.
    QImage noise(600, 600, QImage::Format_RGB32);
    // A fixed seed makes the same picture on every run. The multiplication wraps around, which is
    // well defined for unsigned numbers.
    quint32 seed = 7;
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The shift keeps the upper 24 bits as red, green and blue, as the low bits of such a
            // generator repeat after short periods. The top byte is full alpha.
            line[x] = 0xFF000000u | (seed >> 8);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(noise.save(&buffer, "PNG"));
    // A copy of the factory, put back once the picture is loaded. The replacement refers to the
    // local png, so it must not outlive this test.
    const CloudImageLoaderFactory real = cloudImageLoaderFactory();
    cloudImageLoaderFactory() = [&png](const QString&, const QString&, qint32, bool, const QString&) {
        auto* loader = new HeldLoader(png);
        // The bytes are delivered before the loader is handed over, so the picture needs no
        // server.
        loader->arrive();
        return loader;
    };
    Xmpp::Message* message =
        storedAt(QStringLiteral("p1"), QStringLiteral("u2"), QStringLiteral("u2"), 1, Xmpp::Message::Image);
    Xmpp::Attachment picture;
    picture.key = QStringLiteral("objects/noise");
    picture.size = png.size();
    picture.width = noise.width();
    picture.height = noise.height();
    message->setAttachment(picture);
    ASSERT_TRUE(open(QStringLiteral("u2"), QStringLiteral("p1")));
    PhotoRecord* photo = App::photoRecordById(QStringLiteral("p1"));
    ASSERT_TRUE(photo && photo->full);
    ASSERT_TRUE(waitFor([&] { return photo->full->isLoaded(); }));
    cloudImageLoaderFactory() = real;

    // The user chose to replace an earlier picture.
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("earlier.jpg"));
    const QByteArray earlier("an earlier picture, to be kept");
    {
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    shell.chosen = chosen;
    App::setContextMessageId(QStringLiteral("p1"));
    {
        // A disk that fills up after 64 KiB.
        FileSizeLimit limit(65536);
        // The picture's JPEG exceeds the limit, so the write breaks off partway. The limit ends
        // with this block, which leaves the second save below unrestricted.
        choose(ContextAction::SaveImage);
    }
    QFile kept(chosen);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), earlier);
    kept.close();
    // Also rules out a leftover partial file beside the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("earlier.jpg")});

    // With room it is replaced by the picture.
    choose(ContextAction::SaveImage);
    // A file still holding the earlier text would decode to a null image of size 0 by 0 instead of
    // 600 by 600. Only sizes are compared, because JPEG does not keep the pixels exactly.
    EXPECT_EQ(QImage(chosen, "JPG").size(), noise.size());
}
