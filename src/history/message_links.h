#pragma once

#include "gui/text/text_links.h"

#include <QString>
#include <QUrl>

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

// A group's vote or review: its box at that id; an id of -1 opens none.
class GroupVoteOpenLink : public ITextLink {
public:
    GroupVoteOpenLink(const QString& group, qint64 voteId) : group_(group), id_(voteId) {}
    void onClick(Qt::MouseButton button) const override;
    const QLatin1String& type() const override;
    const QString& text() const override { return group_; }
    const QString& readable() const override { return group_; }
    qint64 voteId() const { return id_; }

protected:
    QString group_;
    qint64 id_;
};

class GroupReviewOpenLink : public GroupVoteOpenLink {
public:
    using GroupVoteOpenLink::GroupVoteOpenLink;
    void onClick(Qt::MouseButton button) const override;
    const QLatin1String& type() const override;
};

// A shared web page, opened only as a plain web address (http or https
// with a host): a sender may put any text there. The chat view treats it
// as a vote link, whose type name it reports.
class ShareMsgOpenLink : public ITextLink {
public:
    explicit ShareMsgOpenLink(const QString& url) : url_(url) {}
    void onClick(Qt::MouseButton button) const override;
    const QLatin1String& type() const override;
    const QString& text() const override { return url_; }
    const QString& readable() const override { return url_; }

private:
    QString url_;
};

// The address a share opens: the trimmed text when it is a valid http or
// https address with a host, else an invalid one.
QUrl sharedPageAddress(const QString& text);

// A channel's article, opened with its JSON (which may be empty).
class ChannelArticleOpenLink : public ITextLink {
public:
    ChannelArticleOpenLink(const QString& channelInnerId, const QString& articleId, const QString& articleJson)
        : channel_(channelInnerId), article_(articleId), json_(articleJson) {}
    void onClick(Qt::MouseButton button) const override;
    const QLatin1String& type() const override;
    const QString& text() const override { return article_; }
    const QString& readable() const override { return article_; }

private:
    QString channel_;
    QString article_;
    QString json_;
};

// The read state of an outgoing group message: who has read it.
class GroupReadStateLink : public MessageActionLink {
public:
    using MessageActionLink::MessageActionLink;
    void onClick(Qt::MouseButton button) const override;
    const QLatin1String& type() const override;
};
