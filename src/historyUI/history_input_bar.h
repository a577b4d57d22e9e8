#pragma once

#include "gui/kwidget.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class BotMenuBar;
class FlatButton;
class History;
class IconedButton;
class MentionsDropdown;
class MessageField;
class QMimeData;

namespace Xmpp {
class Group;
}  // namespace Xmpp

// The chat page's input bar: the reply bar, the tool row, the message field
// with its send button, and for a bot with a menu the row of its buttons.
// It keeps each chat's unsent text, cursor and reply target while the user
// switches chats and across restarts, completes mentions of the group's
// members and recent hashtags, and asks the page to send with
// sendRequested. Its drop-down lists belong to the bar's parent, so that
// they can stand over the message list. GUI thread.
class HistoryInputBar : public KWidget {
    Q_OBJECT

public:
    explicit HistoryInputBar(QWidget* parent);
    ~HistoryInputBar() override;

    // The chat whose input shows (null: none). The chat shown before keeps
    // its draft in its history and the local store.
    void setHistory(History* history);
    History* history() const { return history_; }
    // Writes the shown chat's draft to its history and the local store.
    void saveDraft();
    // The field takes the shown chat's draft and cursor from its history
    // again (they were set from outside).
    void applyDraft();


    // The height the bar asks for at the current width; heightChanged()
    // tells when it changes.
    int desiredHeight() const;
    // Shows the controls the chat allows: the bot menu, the member button,
    // the voice-only notice.
    void updateControls();
    void focusField();
    MessageField* field() const { return field_; }

    // The message replied to; an id the store does not hold, or of a secure
    // message outside the security mode, is ignored.
    void setReplyTo(const QString& messageId);
    QString replyTo() const { return replyTo_; }
    void cancelReply();
    // The bar's forwarding lines: who the forwarded messages are from and
    // what they are; both empty takes the bar away. A reply shows in the
    // bar before them.
    void setForwarding(const QString& from, const QString& what);
    bool forwardingShown() const { return !forwardFrom_.isEmpty() || !forwardText_.isEmpty(); }
    // A mention of the group's member goes where the cursor stands.
    void mentionMember(const QString& userName);
    void setAttention(bool on) { attention_ = on; }
    bool attention() const { return attention_; }

    // Sends the field's text as the user's Enter or the send button does.
    void send();
    // The member drop-down of a group: hidden when shown, else filled with
    // every member and shown.
    void toggleMembers();
    bool botMenuShown() const { return botMenuShown_; }
    void setBotMenuShown(bool shown);
    BotMenuBar* botMenu() const { return botMenu_; }
    MentionsDropdown* mentions() const { return mentions_; }
    // One of its drop-down lists covers the global rectangle.
    bool overlaps(const QRect& globalRect) const;

signals:
    // The field is already empty when this comes.
    void sendRequested(const QString& text, const QString& replyTo, const QStringList& atNames, bool attention);
    void heightChanged();
    // Escape with nothing left to close.
    void cancelled();
    // The user gave the forwarding up (the bar's cancel or Escape).
    void forwardCancelled();
    // The tool row's picture or file button.
    void attachRequested(bool pictures);
    // Files or a picture pasted into the field.
    void mediaPasted(const QMimeData* data);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void onFieldChanged();
    void onFieldResized();
    void onCancel();
    void onBarCancel();
    void onBotUrl(const QString& content);
    void onBotText(const QString& text);
    void onMentionChosen(const QString& insert, const QString& userName);
    void updateCompletion();
    void placeMentions();
    void relayout();
    void clearField();
    Xmpp::Group* group() const;
    bool voiceOnly() const;
    int replyHeight() const;
    int fieldRowHeight() const;

    History* history_ = nullptr;
    MessageField* field_;
    FlatButton* send_;
    FlatButton* members_;
    FlatButton* attachPhoto_;
    FlatButton* attachFile_;
    FlatButton* botSwitch_;
    IconedButton* replyCancel_;
    BotMenuBar* botMenu_;
    MentionsDropdown* mentions_;
    QString replyTo_;
    QString replyTitle_;
    QString replyText_;
    QString forwardFrom_;
    QString forwardText_;
    bool attention_ = false;
    bool botMenuShown_ = false;
    bool hasBotMenu_ = false;
    // Set while a draft's cursor is put back, which is no edit.
    bool restoring_ = false;
    int lastHeight_ = 0;
    QTimer draftTimer_;
};
