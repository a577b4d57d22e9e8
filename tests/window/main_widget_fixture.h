#pragma once

#include "app/main_widget_parts.h"
#include "login_window.h"
#include "window/main_audio.h"

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QWidget>

class MainWidget;

namespace Xmpp {
class Message;
}  // namespace Xmpp

// The children of the main widget that their folders have not built yet:
// each records what the main widget asks of it as one line in a shared log.
class RecordingChatList : public QWidget, public App::ChatListPart {
    Q_OBJECT

public:
    RecordingChatList(QWidget* parent, QStringList* log) : QWidget(parent), log_(log) {}
    QWidget* widget() override { return this; }
    void refreshPeerRow(const QString& peer) override { log_->append("row " + peer); }
    // Row paints follow every unread change; the log keeps to the steps.
    void repaintRow(DialogRow*) override {}
    void removePeerRow(const QString& peer) override { log_->append("row removed " + peer); }
    void loadContacts() override { log_->append("load contacts"); }
    void loadGroups() override { log_->append("load groups"); }
    bool loadDialogs() override;
    bool loadingDialogs() const override { return loading; }
    void clearRows() override { log_->append("clear rows"); }
    void activate() override { log_->append("list activated"); }
    void sortKeyChanged(History* history) override;

    bool loading = false;

signals:
    void cancelled();

private:
    QStringList* log_;
};

class RecordingChatPage : public QWidget, public App::ChatPagePart {
    Q_OBJECT

public:
    RecordingChatPage(QWidget* parent, QStringList* log) : QWidget(parent), log_(log) {}
    QWidget* widget() override { return this; }
    void showHistory(const QString& peer, const QString& messageId) override {
        open = peer;
        log_->append("show " + peer + (messageId.isEmpty() ? QString() : " at " + messageId));
    }
    QString openPeerName() const override { return open; }
    bool showsChatToUser() const override { return !open.isEmpty(); }
    void takeBackground() override { log_->append("background"); }
    void peerUpdated(Xmpp::Peer* peer) override;
    void peerMessagesChanged(const QString& peer) override { log_->append("messages changed " + peer); }
    void peerMessagesRemoved(const QString& peer) override { log_->append("messages removed " + peer); }
    void itemAttentionChanged(App::MessageItem*) override { log_->append("attention item"); }
    void refreshAttentionBar() override { log_->append("attention bar"); }
    void remoteDestroy(const QString& peer, const QStringList& ids) override {
        log_->append("remote destroy " + peer + " " + ids.join(','));
    }
    void peerRemoteDestroy(const QString& peer, const QString& user, qint64 ms) override {
        log_->append(QStringLiteral("chat destroy %1 %2 %3").arg(peer, user).arg(ms));
    }
    void groupMembersRemoved(const QString& group, const QStringList& members) override {
        log_->append("members left " + group + " " + members.join(','));
    }
    void clear() override { log_->append("page cleared"); }
    void focusInput() override { log_->append("input focus"); }
    void itemResized(App::MessageItem* item, bool scroll) override {
        log_->append(QStringLiteral("item resized %1 %2").arg(item ? "item" : "all").arg(scroll));
    }
    qint64 highlightElapsed(const QString& messageId) const override { return messageId == highlighted ? 120 : 0; }
    void stopHighlight() override { log_->append("highlight stopped"); }
    void newUnreadMessage(History* history, App::MessageItem* item) override;
    QString sendImageToOpenChat(const QImage& image) override {
        log_->append(QStringLiteral("send image %1x%2").arg(image.width()).arg(image.height()));
        return QString();
    }
    void scrollHistoryToEnd(History*) override {}
    void markOpenChatSeen() override { ++seen; }
    void historyItemsLeft(History*) override {}

    QString open;
    QString highlighted;
    // How often the page was told its open chat is seen.
    int seen = 0;

signals:
    void cancelled();

private:
    QStringList* log_;
};

class RecordingHeader : public QWidget, public App::ChatHeaderPart {
    Q_OBJECT

public:
    RecordingHeader(QWidget* parent, QStringList* log) : QWidget(parent), log_(log) {}
    QWidget* widget() override { return this; }
    void updateControls() override { log_->append("header controls"); }

signals:
    void clicked();

private:
    QStringList* log_;
};

class RecordingSidePanel : public QWidget, public App::SidePanelPart {
public:
    RecordingSidePanel(QWidget* parent, QStringList* log) : QWidget(parent), log_(log) {}
    QWidget* widget() override { return this; }
    void clearMessages() override { log_->append("side panel cleared"); }

private:
    QStringList* log_;
};

// An audio player that plays nothing: its voice state is set by the test,
// and the rings and stops are counted. Without a player nothing exists.
class RecordingAudio : public MainAudio {
public:
    QObject* player() override { return hasPlayer ? (real ? real : &object) : nullptr; }
    qint32 voiceState() override { return voice; }
    void playRing() override { ++rings; }
    void stopPlaying() override { ++stops; }
    void reset() {
        hasPlayer = true;
        voice = 1;
        rings = 0;
        stops = 0;
    }

    bool hasPlayer = true;
    // A real player for the main widget to listen to, when set.
    QObject* real = nullptr;
    qint32 voice = 1;
    int rings = 0;
    int stops = 0;
    QObject object;
};

// The messenger as its program assembles it, signed in as u1001 on the
// login page, with the main widget the window makes and the children above
// as its parts. Each test signs in anew and starts from empty records.
class MainWidgetTest : public LoginWindowTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static MainWidget* mainWidget();
    RecordingChatList* chatList() const;
    RecordingChatPage* chatPage() const;
    // A message of the signed-in user's store, stored as it arrives or is
    // sent.
    static Xmpp::Message* storeMessage(const QString& id, const QString& with, const QString& src,
                                       bool sent, int type = 1);
    QStringList takeLog();
    // The text of the box the layer shows (empty for none), after closing it.
    static QString takeShownBoxText();

    static QStringList log;
    static RecordingAudio audio;
    // The lines the platform notification hook was handed.
    static QStringList notices;
};

// The rightmost shown child of the widget (a question's Send button); null
// for none.
QWidget* rightmostShownChild(QWidget* parent);

// What the organisation server holds: the number of the message in its
// conversation (-1 when it holds none), and whether the account's cloud
// notebook files that number under the category.
qint64 serverSeqOf(DevServer& server, const QString& messageId);
bool filedInCloudCategory(DevServer& server, const QString& account, qint64 category, qint64 seq);

// The same with the window's real title bar and the window folder's hooks.
class TitledMainWidgetTest : public MainWidgetTest {
protected:
    static void SetUpTestSuite();
};
