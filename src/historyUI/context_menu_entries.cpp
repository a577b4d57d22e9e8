/*
 * Decides a message's context menu in two steps. contextSubjectOf reads the item, its message and
 * its chat peer into a plain ContextMenuSubject; contextMenuEntries turns that into a list of
 * actions with their texts and looks at nothing but the subject. The offers... predicates hold the
 * longer conditions. Entries are pushed in menu order, so moving a block in contextMenuEntries
 * moves its entry in the menu.
 */
#include "historyUI/context_menu_entries.h"

#include "history/history_item.h"
#include "history/media_audio.h"
#include "history/media_document.h"
#include "history/media_video.h"
#include "history/records/media_records.h"
#include "lang/langtext.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/group.h"
#include "xmpp/model/peer.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/store/peerstore.h"

#include <QFileInfo>

#include <algorithm>

namespace {

using Chat = ContextMenuSubject::Chat;
using Spot = ContextMenuSubject::Spot;
using Type = Xmpp::Message::ChatMessageType;

// Images are left out: addMediaEntries deals with them before it asks this.
bool isFileKind(Type type) {
    return type == Xmpp::Message::Audio || type == Xmpp::Message::Video || type == Xmpp::Message::File;
}

bool isVoteOrReview(Type type) {
    return type == Xmpp::Message::GroupVote || type == Xmpp::Message::GroupReview;
}

// The text of an entry that names the media kind.
QString byKind(Type type, int image, int audio, int file, int other) {
    // A video has no case of its own and takes the general text, so its forward entry reads
    // lng_context_forward_msg.
    switch (type) {
    case Xmpp::Message::Image:
        return langText(image);
    case Xmpp::Message::Audio:
        return langText(audio);
    case Xmpp::Message::File:
        return langText(file);
    default:
        return langText(other);
    }
}

// Own messages get no reply entry, nor do votes, reviews and channel articles, as they are not
// among the listed kinds.
bool offersReply(const ContextMenuSubject& s) {
    static const Type kinds[] = {Xmpp::Message::Text, Xmpp::Message::Image, Xmpp::Message::Audio, Xmpp::Message::Video,
                                 Xmpp::Message::File, Xmpp::Message::Card,  Xmpp::Message::Share};
    return !s.outgoing && (s.chat == Chat::User || s.chat == Chat::Group) &&
           std::find(std::begin(kinds), std::end(kinds), s.type) != std::end(kinds);
}

bool offersRemoteDestroy(const ContextMenuSubject& s) {
    if (!s.outgoing || isVoteOrReview(s.type)) {
        return false;
    }
    // In a user chat, being the sender is enough. In a group the sender also needs the group's
    // switch or the owner or manager role, so a plain member gets no entry while the switch is
    // off.
    return s.chat == Chat::User || (s.chat == Chat::Group && (s.groupRemoteDestroy || s.ownerOrManager));
}

bool offersAttention(const ContextMenuSubject& s) {
    if (s.chat != Chat::Group || isVoteOrReview(s.type) || (s.type == Xmpp::Message::Audio && s.voiceOnly)) {
        return false;
    }
    // Another person's message takes an owner or manager. One's own is open to a plain member too
    // unless muted, while a muted manager keeps the entry for both.
    return s.outgoing ? (!s.muted || s.ownerOrManager) : s.ownerOrManager;
}

void addMediaEntries(const ContextMenuSubject& s, QVector<ContextEntry>& entries) {
    if (s.spot != Spot::Media) {
        return;
    }
    if (s.type == Xmpp::Message::Image) {
        entries.push_back({ContextAction::OpenImage, langText(lng_context_open_image)});
        entries.push_back({ContextAction::SaveImage, langText(lng_context_save_image)});
        entries.push_back({ContextAction::CopyImage, langText(lng_context_copy_image)});
        return;
    }
    if (!isFileKind(s.type)) {
        return;
    }
    // While the download runs, cancelling is the one media entry; open, save and show in folder
    // are held back until it ends.
    if (s.downloading) {
        entries.push_back({ContextAction::CancelDownload, langText(lng_context_cancel_download)});
        return;
    }
    const bool video = s.type == Xmpp::Message::Video;
    const bool audio = s.type == Xmpp::Message::Audio;
    entries.push_back({ContextAction::OpenFile, langText(video   ? lng_context_open_video
                                                         : audio ? lng_context_open_audio
                                                                 : lng_context_open_file)});
    entries.push_back({ContextAction::SaveFile, langText(video   ? lng_context_save_video
                                                         : audio ? lng_context_save_audio
                                                                 : lng_context_save_file)});
    if (s.localFile) {
        entries.push_back({ContextAction::ShowInFolder, langText(lng_context_show_in_folder)});
    }
}

}  // namespace

// For example, an incoming text in a user chat, with nothing selected and forwarding allowed,
// gives Reply, CopyText, Forward and Delete, in that order.
QVector<ContextEntry> contextMenuEntries(const ContextMenuSubject& s) {
    QVector<ContextEntry> entries;
    // On a sender's name the mention stands alone and the rest of the table is skipped. In a
    // voice-only group the test fails, and the name gets the ordinary entries of the message.
    if (s.spot == Spot::Sender && !s.outgoing && s.chat == Chat::Group && !s.voiceOnly) {
        entries.push_back({ContextAction::MentionSender, langText(lng_context_mention)});
        return entries;
    }
    if (offersReply(s)) {
        entries.push_back({ContextAction::Reply, langText(lng_context_reply_msg)});
    }
    if (s.spot == Spot::Link && s.webLink) {
        entries.push_back({ContextAction::OpenLink, langText(lng_context_open_link)});
        entries.push_back({ContextAction::CopyLink, langText(lng_context_copy_link)});
    }
    if (s.type == Xmpp::Message::ChannelArticle) {
        entries.push_back({ContextAction::OpenArticle, langText(lng_context_open_article)});
    }
    addMediaEntries(s, entries);
    // A selection wins over the whole text, so the two copy entries never appear together.
    if (s.textSelected) {
        entries.push_back({ContextAction::CopySelectedText, langText(lng_context_copy_selected)});
    } else if (s.hasText) {
        entries.push_back({ContextAction::CopyText, langText(lng_context_copy_text)});
    }
    // publicBot counts only in a bot's chat; elsewhere it stays false and must not block
    // forwarding.
    const bool botMayForward = s.chat != Chat::Bot || s.publicBot;
    if (s.forwardable && botMayForward && !isVoteOrReview(s.type)) {
        entries.push_back({ContextAction::Forward, byKind(s.type, lng_context_forward_image, lng_context_forward_audio,
                                                          lng_context_forward_file, lng_context_forward_msg)});
    }
    // Added without a condition, so the list is empty in no case: the mention return above has its
    // one entry, and other paths reach this line.
    entries.push_back({ContextAction::Delete, byKind(s.type, lng_context_delete_image, lng_context_delete_audio,
                                                     lng_context_delete_file, lng_context_delete_msg)});
    if (offersRemoteDestroy(s)) {
        entries.push_back({ContextAction::RemoteDestroy, langText(lng_context_remote_destroy_msg)});
    }
    if (offersAttention(s)) {
        entries.push_back({ContextAction::ToggleAttention, langText(s.attention ? lng_context_remove_from_attention
                                                                               : lng_context_add_to_attention)});
    }
    // Only the two partial states have an entry; with any other read state nothing is added.
    if (s.outgoing && s.chat == Chat::Group) {
        if (s.readState == Xmpp::Message::groupSomeoneRead) {
            entries.push_back({ContextAction::ReadStatus, langText(lng_part_members_read)});
        } else if (s.readState == Xmpp::Message::groupSomeoneBurnt) {
            entries.push_back({ContextAction::ReadStatus, langText(lng_part_members_burn)});
        }
    }
    return entries;
}

namespace {

Chat chatOf(Xmpp::Peer* peer) {
    // No peer counts as the own chat, the narrowest case: it fails the chat tests for reply,
    // remote destroy and attention. This comes first, so the later calls have a valid pointer.
    if (!peer || peer->isSelf()) {
        return Chat::Self;
    }
    if (peer->isCustomerService()) {
        return Chat::CustomerService;
    }
    if (peer->isGroup()) {
        return Chat::Group;
    }
    if (peer->isChannel()) {
        return Chat::Channel;
    }
    return peer->isBot() ? Chat::Bot : Chat::User;
}

// The file of a video, voice message or document: whether its download
// runs and whether its local copy is there.
void fileState(const HistoryItem* item, bool& downloading, bool& localFile) {
    HistoryMedia* media = item->getMedia();
    // Stays null when the item has no file media; localFile then becomes false, and downloading
    // keeps the value the caller gave it.
    const LocalFileRecord* location = nullptr;
    if (auto* video = dynamic_cast<HistoryVideo*>(media); video && video->video()) {
        downloading = video->video()->loader != nullptr;
        location = &video->video()->localFile(true);
    } else if (auto* document = dynamic_cast<HistoryDocument*>(media); document && document->document()) {
        downloading = document->document()->loader != nullptr;
        location = &document->document()->localFile(true);
    } else if (auto* audio = dynamic_cast<HistoryAudio*>(media); audio && audio->audio()) {
        downloading = audio->audio()->downloader != nullptr;
        location = &audio->audio()->localFile(true);
    }
    // A filled record is not enough, as the file may have been moved or deleted since; the disk is
    // asked each time a subject is built.
    localFile = location && !location->isEmpty() && QFileInfo::exists(location->path);
}

}  // namespace

ContextMenuSubject contextSubjectOf(const HistoryItem* item, Spot spot, bool textSelected) {
    ContextMenuSubject s;
    const Xmpp::Message* message = item ? item->message() : nullptr;
    if (!message) {
        return s;
    }
    s.type = message->type();
    s.outgoing = message->dir() == Xmpp::Message::Send;
    s.spot = spot;
    s.attention = message->attention();
    s.readState = message->readState();
    s.forwardable = item->allowsForward();
    s.textSelected = textSelected;
    // A self-destroy message shows a placeholder, never its words.
    s.hasText = s.type == Xmpp::Message::Text && item->allowsCopy() && !item->isBurnMessage();
    Xmpp::Peer* peer = item->chatPeer();
    s.chat = chatOf(peer);
    // For chats other than groups the four group fields keep their false defaults, and publicBot
    // is set only for a bot.
    if (Xmpp::Group* group = peer ? peer->asGroup() : nullptr) {
        const QString self = Xmpp::Session::currentUsername();
        s.voiceOnly = group->voiceState();
        s.muted = group->forbiddenState();
        // Either is enough: an owner who is missing from the managers' list still has the role.
        s.ownerOrManager = group->owner() == self || group->groupManagers().contains(self);
        s.groupRemoteDestroy = group->remoteDestroy();
    } else if (Xmpp::Bot* bot = peer ? peer->asBot() : nullptr) {
        s.publicBot = bot->isPublic();
    }
    fileState(item, s.downloading, s.localFile);
    return s;
}
