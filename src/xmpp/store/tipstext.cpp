#include "xmpp/store/tipstext.h"

#include "lang/langfill.h"
#include "lang/langtext.h"
#include "lang/textcommand.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/tipscontent.h"

namespace Xmpp {
namespace {

constexpr int kLongestShownName = 30;
constexpr int kShortenedName = 28;

// Notices of a group switch or change by "source": the key when "sw" is on,
// and when it is off.
struct OwnerNotice {
    int type;
    LanguageKey opened;
    LanguageKey closed;
};

constexpr OwnerNotice kOwnerNotices[] = {
    {41, lng_tips_group_name_changed__tagged, lng_tips_group_name_changed__tagged},
    {42, lng_tips_group_news_changed__tagged, lng_tips_group_news_changed__tagged},
    {43, lng_tips_group_avatar_changed__tagged, lng_tips_group_avatar_changed__tagged},
    {44, lng_tips_group_velkid_changed__tagged, lng_tips_group_velkid_changed__tagged},
    {45, lng_tips_group_screenshot_punish_opened__tagged, lng_tips_group_screenshot_punish_closed__tagged},
    {46, lng_tips_group_forbidden_mode_opened__tagged, lng_tips_group_forbidden_mode_closed__tagged},
    {47, lng_tips_group_audio_mode_opened__tagged, lng_tips_group_audio_mode_closed__tagged},
    {48, lng_tips_group_public_switch_opened__tagged, lng_tips_group_public_switch_closed__tagged},
    {49, lng_tips_group_velkid_or_nickname_searchable_opened__tagged,
     lng_tips_group_velkid_or_nickname_searchable_closed__tagged},
    {50, lng_tips_group_member_send_attention_opened__tagged, lng_tips_group_member_send_attention_closed__tagged},
    {56, lng_tips_group_auto_request_agree_opened__tagged, lng_tips_group_auto_request_agree_closed__tagged},
    {58, lng_tips_group_remote_destory_switch_opened__tagged, lng_tips_group_remote_destroy_switch_closed__tagged},
};

// Notices that carry a file name in "info".
struct FileNotice {
    int type;
    LanguageKey key;
};

constexpr FileNotice kFileNotices[] = {
    {52, lng_tips_message_file_send_failed__tagged},
    {53, lng_tips_message_file_send_succeed__tagged},
    {54, lng_tips_single_file_received__tagged},
};

QString filled(LanguageKey key, std::initializer_list<LangTagValue> values) {
    return langFillTags(langText(key), values);
}

class TipsSentence {
public:
    TipsSentence(const Message &message, const TipsContent &content)
        : content_(content),
          groupId_(message.with()),
          groupChat_(message.chatType() == Message::GroupChat),
          me_(Session::currentUsername()),
          fromYou_(langText(lng_from_you)),
          peers_(*XmppPeerStorage::instance()) {}

    QString text() const;

private:
    bool isMe(const QString &id) const { return !id.isEmpty() && id == me_; }
    QString member(const QString &id) const { return peers_.memberDisplayName(groupId_, id); }
    // "you" for the signed-in user, else the name inside the group.
    QString person(const QString &id) const { return isMe(id) ? fromYou_ : member(id); }
    QString peerName(const QString &id) const;
    // The group's members but the signed-in user, by their names in it.
    QString memberList(Group *group) const;
    QString tableNotice() const;

    const TipsContent &content_;
    const QString groupId_;
    const bool groupChat_;
    const QString me_;
    const QString fromYou_;
    XmppPeerStorage &peers_;
};

QString TipsSentence::peerName(const QString &id) const {
    Peer *peer = id.isEmpty() ? nullptr : peers_.peer(id);
    if (!peer) {
        return QString();
    }
    User *user = peer->asUser();
    return user ? user->displayName() : peer->fullName();
}

QString TipsSentence::memberList(Group *group) const {
    QStringList names;
    for (const QString &id : group->members()) {
        if (isMe(id)) {
            continue;
        }
        const QString name = member(id);
        if (!name.isEmpty()) {
            names << name;
        }
    }
    return names.join(langText(lng_tips_join_group_by_invitation_sep));
}

// The notices the two tables list; empty for a type they do not list.
QString TipsSentence::tableNotice() const {
    for (const OwnerNotice &notice : kOwnerNotices) {
        if (notice.type == content_.type) {
            return filled(content_.sw ? notice.opened : notice.closed, {{lt_owner, person(content_.source)}});
        }
    }
    for (const FileNotice &notice : kFileNotices) {
        if (notice.type == content_.type) {
            return filled(notice.key, {{lt_filename, shortenedTipsFileName(content_.info)}});
        }
    }
    return QString();
}

QString TipsSentence::text() const {
    switch (content_.type) {
    case 10: {
        const QString someone = isMe(content_.source) ? fromYou_
                                : groupChat_          ? member(content_.source)
                                                      : peerName(content_.source);
        return filled(lng_tips_screenshot__tagged, {{lt_someone, someone}});
    }
    case 20:
        return filled(lng_tips_become_friend__tagged, {{lt_someone, peerName(content_.source)}});
    case 30:
    case 31:
    case 36: {
        Group *group = peers_.group(groupId_);
        if (!group) {
            return QString();
        }
        const QString others = memberList(group);
        if (content_.type == 36) {
            return others.isEmpty() ? langText(lng_tips_join_group_by_create_single)
                                    : filled(lng_tips_join_group_by_create__tagged, {{lt_others, others}});
        }
        if (others.isEmpty()) {
            return QString();
        }
        if (content_.type == 31) {
            return filled(lng_tips_join_group_by_application__tagged, {{lt_others, others}});
        }
        return filled(lng_tips_join_group_by_invitation__tagged,
                      {{lt_owner, member(content_.source)}, {lt_others, others}});
    }
    case 32:
    case 33: {
        const LanguageKey key = content_.type == 32 ? lng_tips_someone_join_group_by_invitation__tagged
                                : isMe(content_.source)
                                    ? lng_tips_someone_join_group_by_application_from_you__tagged
                                    : lng_tips_someone_join_group_by_application__tagged;
        return filled(key, {{lt_owner, person(content_.source)}, {lt_someone, member(content_.target)}});
    }
    case 34:
        return filled(lng_tips_someone_quit_group__tagged, {{lt_someone, content_.sourceNick}});
    case 35:
        return filled(lng_tips_someone_be_kicked_from_group__tagged, {{lt_someone, content_.targetNick}});
    case 40:
        return filled(lng_tips_group_owner_changed__tagged,
                      {{lt_oldowner, person(content_.source)}, {lt_newowner, person(content_.target)}});
    case 51: {
        // The whole notice as sent, shown as plain text like every name.
        QString plain = content_.info;
        return plain.remove(QChar(TextCommand::kOpen));
    }
    case 55: {
        const QString someone = isMe(content_.target) ? fromYou_ : content_.targetNick;
        if (isMe(content_.source)) {
            return filled(content_.sw ? lng_tips_group_set_someone_manager__tagged
                                      : lng_tips_group_unset_someone_manager__tagged,
                          {{lt_owner, fromYou_}, {lt_someone, someone}});
        }
        return filled(content_.sw ? lng_tips_group_set_someone_manager_unrelated__tagged
                                  : lng_tips_group_unset_someone_manager_unrelated__tagged,
                      {{lt_someone, someone}});
    }
    case 57:
        return filled(lng_channel_subscribe_succeed__tagged, {{lt_name, content_.sourceNick}});
    case 59:
        return filled(lng_bot_subscribe_succeed__tagged, {{lt_name, content_.sourceNick}});
    default:
        return tableNotice();
    }
}

}  // namespace

QString shortenedTipsFileName(const QString &name) {
    if (name.size() <= kLongestShownName) {
        return name;
    }
    const int cut = name.at(kShortenedName - 1).isHighSurrogate() ? kShortenedName - 1 : kShortenedName;
    return name.left(cut) + QStringLiteral("...");
}

QString tipsMessageText(const Message *message) {
    if (!message) {
        return QString();
    }
    TipsContent content;
    content.fromJson(message->content());
    return TipsSentence(*message, content).text();
}

}  // namespace Xmpp
