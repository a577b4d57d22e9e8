#pragma once

#include "gui/text/text_links.h"

#include <QString>

// The links of a message bubble. Each acts on the left button only and
// goes through the main widget, doing nothing while there is none.

// The sender's avatar and name: the sender's profile.
class PeerTextLink : public ITextLink {
public:
    explicit PeerTextLink(const QString& peerName) : peerName_(peerName) {}
    void onClick(Qt::MouseButton button) const override;
    const QString& text() const override { return peerName_; }
    const QString& readable() const override { return peerName_; }
    const QLatin1String& type() const override;

private:
    QString peerName_;
};

// A link about one message of one chat.
class MessageActionLink : public ITextLink {
public:
    MessageActionLink(const QString& chatId, const QString& messageId) : chatId_(chatId), messageId_(messageId) {}
    const QString& text() const override { return messageId_; }
    const QString& readable() const override { return messageId_; }

protected:
    bool ready(Qt::MouseButton button) const;

    QString chatId_;
    QString messageId_;
};

// The failed icon of an outgoing message: resend after a confirmation.
class FailedMsgResendLink : public MessageActionLink {
public:
    using MessageActionLink::MessageActionLink;
    void onClick(Qt::MouseButton button) const override;
    const QLatin1String& type() const override;
};

// The read state of an outgoing group message: who has read it.
class GroupReadStateLink : public MessageActionLink {
public:
    using MessageActionLink::MessageActionLink;
    void onClick(Qt::MouseButton button) const override;
    const QLatin1String& type() const override;
};
