/*
 * Builds the short texts that stand in for a message in previews and quotes. messagePreviewText
 * looks up the message, its chat and its sender in the stores, then picks a phrase by kind, while
 * quoteText works from a kind and content alone and needs no store. Both share sharePreview, so a
 * shared page reads the same in either place.
 */
#include "history/message_preview.h"

#include "history/history_item.h"
#include "lang/langtext.h"
#include "xmpp/model/message.h"
#include "xmpp/model/peer.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Both wordings are resolved, and composePhrase is handed them with the direction, the group flag
// and the sender's name.
QString phraseOf(int sent, int received, const QString& name, bool out, bool group) {
    return HistoryMedia::composePhrase(name, langText(sent), langText(received), out, group);
}

}  // namespace

QString messagePreviewText(const QString& messageId) {
    const Xmpp::Message* message = Xmpp::XmppMessageStorage::instance()->message(messageId);
    if (!message) {
        return QString();
    }
    Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
    const Xmpp::Peer* chat = peers->peer(message->with());
    const Xmpp::Peer* sender = peers->peer(message->src());
    // Checked before the kind, so even a plain text, which uses neither peer, gives an empty
    // preview when one of them is missing.
    if (!chat || !sender) {
        return QString();
    }
    const QString name = sender->fullName();
    const bool out = message->dir() == Xmpp::Message::Send;
    const bool group = chat->isGroup();
    // Must stay ahead of the switch: a message to be burnt gets a fixed phrase whatever its kind,
    // so its content does not show up in a preview.
    if (message->burnType() == Xmpp::Message::BurnShould) {
        return phraseOf(lng_in_dlg_burn_sent, lng_in_dlg_burn_recv, name, out, group);
    }
    switch (message->type()) {
    case Xmpp::Message::Text: {
        QString text = message->content();
        // Line breaks are removed, not replaced by blanks: "one\r\ntwo" becomes "onetwo".
        text.remove(QLatin1Char('\r'));
        text.remove(QLatin1Char('\n'));
        return text;
    }
    case Xmpp::Message::Audio:
        return phraseOf(lng_in_dlg_audio_sent, lng_in_dlg_audio_recv, name, out, group);
    case Xmpp::Message::Image:
        return phraseOf(lng_in_dlg_photo_sent, lng_in_dlg_photo_recv, name, out, group);
    case Xmpp::Message::Video:
        return phraseOf(lng_in_dlg_video_sent, lng_in_dlg_video_recv, name, out, group);
    case Xmpp::Message::File:
        return phraseOf(lng_in_dlg_file_sent, lng_in_dlg_file_recv, name, out, group);
    case Xmpp::Message::Card:
        return phraseOf(lng_in_dlg_card_sent, lng_in_dlg_card_recv, name, out, group);
    case Xmpp::Message::GroupVote:
        return phraseOf(lng_in_dlg_vote_sent, lng_in_dlg_vote_recv, name, out, group);
    case Xmpp::Message::GroupReview:
        return phraseOf(lng_in_dlg_review_sent, lng_in_dlg_review_recv, name, out, group);
    case Xmpp::Message::ChannelArticle: {
        const QString text = channelArticlePreview(message->content());
        // The same text serves as sent and received wording, since an article's title does not
        // depend on the direction.
        return HistoryMedia::composePhrase(name, text, text, out, group);
    }
    case Xmpp::Message::Share:
        // Unlike the other non-text kinds, a share is returned without composePhrase, so the
        // sender's name is not added.
        return sharePreview(message->content());
    default:
        return QString();
    }
}

QString channelArticlePreview(const QString& content) {
    // Content that is no array of articles gives the channel sign alone.
    const QJsonArray articles = QJsonDocument::fromJson(content.toUtf8()).array();
    // Qt's JSON calls return empty values on a mismatch, so a first element that is no object, or
    // a title that is no string, adds nothing after the sign.
    const QString title =
        articles.isEmpty() ? QString() : articles.first().toObject().value(QStringLiteral("title")).toString();
    return langText(lng_channel_dialog_sign) + title;
}

QString sharePreview(const QString& content) {
    // Content that does not parse, or is no object, gives an empty object here, and the result is
    // the prefix alone.
    const QJsonObject share = QJsonDocument::fromJson(content.toUtf8()).object();
    return langText(lng_in_dlg_share_pre) + share.value(QStringLiteral("vk_share_web_title")).toString();
}

// The kind is a plain int holding a ChatMessageType value. Votes, reviews and articles have no
// case here, so their raw content is returned.
QString quoteText(int type, const QString& content) {
    switch (type) {
    case Xmpp::Message::Audio:
        return langText(lng_msg_reply_content_audio);
    case Xmpp::Message::Image:
        return langText(lng_msg_reply_content_img);
    case Xmpp::Message::Video:
        return langText(lng_msg_reply_content_video);
    case Xmpp::Message::File:
        return langText(lng_msg_reply_content_file);
    case Xmpp::Message::Card:
        return langText(lng_msg_reply_content_card);
    case Xmpp::Message::Share:
        return sharePreview(content);
    default:
        return content;
    }
}

bool messageHasMedia(const QString& messageId) {
    const Xmpp::Message* message = Xmpp::XmppMessageStorage::instance()->message(messageId);
    if (!message) {
        return false;
    }
    const Xmpp::Message::ChatMessageType type = message->type();
    // Audio is not counted as media here, although it has its own phrase in the previews above.
    return type == Xmpp::Message::Image || type == Xmpp::Message::Video || type == Xmpp::Message::File;
}
