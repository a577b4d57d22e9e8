/*
 * Gives the main widget pages that do no real work: they answer with fixed values and turn many of
 * the calls they get into short lines of text. Tests act on the main widget and then compare those
 * lines, word for word, so the wording here is part of what they check. The lines from the
 * different pages share one list and thus keep the order of the calls. State that matters by its
 * value, such as the shadow or the selection, is held in public fields instead.
 */
#pragma once

#include "app/message_item.h"
#include "main_widget_fixture.h"
#include "xmpp/model/peer.h"

#include <QPixmap>
#include <QStringList>
#include <QVector>

// The chat list and chat page of the main widget as the navigation and the
// top bar use them, the profile and overview pages and the forward chooser:
// each records what it is asked in the shared log.
class NavChatList : public RecordingChatList {
public:
    using RecordingChatList::RecordingChatList;
    void scrollToPeer(const QString& name, const QString&) override { log->append("list scrolled to " + name); }
    void slideIn(const QPixmap&) override { log->append("list slides in"); }
    void searchInPeer(const QString& name) override { log->append("search in " + name); }
    void scrollToTop() override { log->append("list to top"); }
    // Marks the direction in the name and keeps the id: u1002 with next set gives u1002+.
    std::pair<QString, QString> neighbourChat(const QString& name, const QString& id, bool next) const override {
        return {name + (next ? "+" : "-"), id};
    }
    // Null until the factory sets it; the methods above use it unchecked, so none may be called
    // earlier.
    QStringList* log = nullptr;
};

class NavChatPage : public RecordingChatPage {
public:
    using RecordingChatPage::RecordingChatPage;
    // A null picture adds " bare", so a test that expects exactly "page slides in back" also
    // demands a real picture.
    void slideIn(const QPixmap& page, const QPixmap&, bool back) override {
        log->append(QStringLiteral("page slides in%1%2").arg(back ? " back" : "", page.isNull() ? " bare" : ""));
    }
    QStringList replyReturns() const override { return {QStringLiteral("r1")}; }
    void setReplyReturns(const QString& name, const QStringList& ids) override {
        log->append("returns " + name + " " + ids.join(','));
    }
    QVector<SelectedMessage> selectedMessages() const override { return selected; }
    void selectionAction(SelectionAction action) override {
        log->append(QStringLiteral("page action %1").arg(int(action)));
    }
    bool attentionPanelShown() const override { return attentionPanel; }
    void setAttentionPanelShown(bool shown) override { attentionPanel = shown; }
    void toggleGroupMembers() override { log->append("members toggled"); }

    QStringList* log = nullptr;
    // Filled by a test to play a selection; nothing in the class changes it.
    QVector<SelectedMessage> selected;
    bool attentionPanel = false;
};

// Serves as profile and as overview; the word passed as what begins its log lines and tells the
// two apart.
class PageDouble : public QWidget, public App::OverviewPagePart {
public:
    PageDouble(QWidget* parent, Xmpp::Peer* peer, int kind, qint64 category, QStringList* log, const QString& what)
        : QWidget(parent), peer_(peer), kind_(kind), category_(category), log_(log), what_(what) {
        // Logged on construction, so a page built again shows up as a second line, as in "overview
        // u1001 made 3 1". The peer must not be null.
        log_->append(QStringLiteral("%1 %2 made %3 %4").arg(what_, peer->name()).arg(kind).arg(category));
    }
    QWidget* widget() override { return this; }
    Xmpp::Peer* peer() const override { return peer_; }
    // A fixed place other than 0, which can be told apart from a page at its top.
    int scrollTop() const override { return 7; }
    void slideIn(const QPixmap&, const QPixmap&, bool back, int last) override {
        log_->append(QStringLiteral("%1 slides in%2 %3").arg(what_, back ? " back" : "").arg(last));
    }
    void setShadowShown(bool shown) override { shadow = shown; }
    int kind() const override { return kind_; }
    // Changes the page in place, so the log gets a "kind" line and no new "made" line.
    void setKind(int kind) override {
        kind_ = kind;
        log_->append(QStringLiteral("%1 kind %2").arg(what_).arg(kind));
    }
    qint64 category() const override { return category_; }
    void selectionAction(App::ChatPagePart::SelectionAction action) override {
        log_->append(QStringLiteral("%1 action %2").arg(what_).arg(int(action)));
    }
    // The item is being destroyed: only its id is read.
    void itemRemoved(App::MessageItem* item) override {
        log_->append(QStringLiteral("%1 lost %2").arg(what_, item->uniqueId()));
    }
    bool shadow = false;

private:
    Xmpp::Peer* peer_;
    int kind_;
    qint64 category_;
    QStringList* log_;
    QString what_;
};

class ChooserDouble : public QWidget, public App::ForwardChooserPart {
public:
    explicit ChooserDouble(QWidget* parent) : QWidget(parent) {}
    QWidget* widget() override { return this; }
    bool hasChosenTarget() const override { return true; }
    QString questionText() const override { return QStringLiteral("Forward to u1002?"); }
    void forward() override { ++forwarded; }
    void cancel() override {}
    // Deletion waits for the event loop, so the pointer stays valid until deferred deletes run.
    void startHide() override { deleteLater(); }
    // Counts the calls, so a test can tell one forward from a repeated one.
    int forwarded = 0;
};

// The main widget's parts made of the doubles above, profile and overview
// pages included.
void installPageDoubles(QStringList* log);
