#pragma once

#include "historyUI/context_actions.h"
#include "xmpp/model/message.h"

#include <QString>
#include <QVector>

class HistoryItem;

// What a message's context menu offers, decided from what the message is,
// the chat it is in, what the signed-in user may do there and what the
// pointer rests on. Kept apart from the widgets so that the rules read as
// one table. GUI thread.
struct ContextMenuSubject {
    enum class Chat { Self, User, CustomerService, Group, Channel, Bot };
    enum class Spot {
        Bubble,  // the message's own area
        Sender,  // the sender's name in a group
        Media,   // the picture, video, voice message or file
        Link,    // a text link inside the message
    };

    Xmpp::Message::ChatMessageType type = Xmpp::Message::Text;
    bool outgoing = false;
    Chat chat = Chat::User;
    Spot spot = Spot::Bubble;
    // A bot that lets its card be shared.
    bool publicBot = false;
    // The group's switches and the user's place in it.
    bool voiceOnly = false;
    bool muted = false;
    bool ownerOrManager = false;
    bool groupRemoteDestroy = false;
    bool attention = false;
    Xmpp::Message::ReadStatus readState = Xmpp::Message::Read;
    // The item lets itself be forwarded (an article only when it allows it).
    bool forwardable = true;
    // The item has text to copy, and a range of it is selected.
    bool hasText = false;
    bool textSelected = false;
    // The media file: its download runs, its local copy is there.
    bool downloading = false;
    bool localFile = false;
    // The text link under the pointer is a web address (else an e-mail,
    // mention or hashtag, which have no entries of their own here).
    bool webLink = false;
};

struct ContextEntry {
    ContextAction action;
    QString text;
    bool operator==(const ContextEntry& other) const { return action == other.action && text == other.text; }
};

// The entries in menu order; empty when the menu has nothing to offer.
QVector<ContextEntry> contextMenuEntries(const ContextMenuSubject& subject);

// The subject of a placed message item of the chat's list, with the spot
// the list found under the pointer.
ContextMenuSubject contextSubjectOf(const HistoryItem* item, ContextMenuSubject::Spot spot, bool textSelected);
