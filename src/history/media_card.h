#pragma once

#include "gui/text/rich_text.h"
#include "history/history_item.h"

namespace Xmpp {
class Peer;
}

// What a contact card's content says about its subject. A sender writes
// these: they are shown inside the card and nowhere else.
struct CardFields {
    QString name;
    QString velkId;
    QString nickname;
    QString photoThumbUrl;
};
// The fields of the content's JSON object; empty for what is missing.
CardFields readCardFields(const QString& content);

// The language key of the card's kind by the form of its name: a user, a
// group, a bot or a channel; -1 for the customer service, which has none.
int cardLabelKey(const QString& name);

// Asks the server about the card's subject: a group always (its record may
// have changed), anyone else when the peer store does not hold them. Only
// the server's answer is stored.
void askServerAboutCardSubject(const QString& name);

// A contact card: the subject's kind, avatar, nickname and account id.
//
// The peer store learns a missing subject only from the server: the card
// asks the session for it, and until the answer is stored it shows the
// default card avatar and refuses forwarding.
class HistoryContact : public HistoryMedia {
public:
    explicit HistoryContact(const QString& content);

    int type() const override { return Contact; }
    QString previewPhrase(const QString& senderName, bool out, bool withName) const override;
    void measure(const HistoryItem* parent) override;
    void getState(TextLinkPtr& link, int& cursor, int x, int y, const HistoryItem* parent,
                  int width = -1) const override;
    void draw(QPainter& p, const HistoryItem* parent, bool selected, int width = -1) const override;
    bool allowsForward() const override;
    bool allowsCopy() const override { return allowsForward(); }

    const CardFields& fields() const { return fields_; }
    QString label() const { return titleText_.text(); }
    // The store's peer of the card's name, looked up again while the store
    // holds none.
    Xmpp::Peer* peer() const;

private:
    QString content_;
    CardFields fields_;
    mutable Xmpp::Peer* peer_ = nullptr;
    mutable int lookedUpAt_ = -1;
    RichText titleText_;
    RichText velkIdText_;
    int nicknameWidth_ = 0;
};
