// The group update notice: properties of a group changed. Each change a
// member should see becomes a notice message in the group's history.
#include "xmpp/session/infosyncpushes.h"

#include "core/logs.h"
#include "protobuf/velkchat.pb.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/model/recordfields.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/session/accountsync.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>

namespace Xmpp {

namespace {

// The notice kinds of the group's history (their sentences belong to it).
constexpr int kOwnerChangedTips = 40;

const QRegularExpression kPlainId(QStringLiteral("\\A[A-Za-z0-9_-]{1,64}\\z"));

using Request = MucRoomSetPropertiesRequest;

// A changed property and the notice message it files; switches carry their
// new state.
struct NoticeRule
{
    int tipsType;
    bool (Request::*present)() const;
    bool (Request::*state)() const;
};

const NoticeRule kNoticeRules[] = {
    {41, &Request::has_subject, nullptr},
    {42, &Request::has_news, nullptr},
    {43, &Request::has_avatarurl, nullptr},
    {44, &Request::has_velkid, nullptr},
    {45, &Request::has_screenshot_punish, &Request::screenshot_punish},
    {46, &Request::has_only_owner_voice, &Request::only_owner_voice},
    {47, &Request::has_only_audio, &Request::only_audio},
    {48, &Request::has_ispublic, &Request::ispublic},
    {49, &Request::has_velkidsearch, &Request::velkidsearch},
    {50, &Request::has_membersendtopmessage, &Request::membersendtopmessage},
};

class NoticeFiler
{
public:
    // The stanza's id keys the notice messages only in a plain form: message
    // ids are parts of storage keys.
    NoticeFiler(Group &group, const QString &noticeId, PushEffects &effects)
        : m_group(group),
          m_id(kPlainId.match(noticeId).hasMatch() ? noticeId : QUuid::createUuid().toString(QUuid::WithoutBraces)),
          m_effects(effects)
    {
    }

    void file(int tipsType, const QString &source, const QString &target, bool state)
    {
        Message *tips = XmppMessageStorage::instance()->createTipsMessage(
            m_group.name(), tipsType, QStringLiteral("roomupdate-%1-%2").arg(m_id).arg(tipsType), source, QString(),
            target, QString(), state, QString(), QString(), QString());
        if (tips)
            m_effects.noticeFiled(tips);
    }

private:
    Group &m_group;
    QString m_id;
    PushEffects &m_effects;
};

// Whether the request sets anything besides naming its group.
bool setsProperties(const Request &request)
{
    Request properties(request);
    properties.clear_mucroommname();
    return properties.ByteSizeLong() > 0;
}

// The server lists a group's join applications to its owner and managers.
bool answersApplications(const Group &group)
{
    const QString me = Session::currentUsername();
    return !me.isEmpty() && (group.owner() == me || group.groupManagers().contains(me));
}

}  // namespace

bool readRoomInfo(const QString &text, QString *group, QByteArray *protoinfo)
{
    const QJsonObject info = QJsonDocument::fromJson(text.toUtf8()).object();
    if (info.isEmpty()) {
        LOG_WARNING(QStringLiteral("invalid group info update msg"));
        return false;
    }
    *group = info.value(QStringLiteral("name")).toString();
    *protoinfo = info.value(QStringLiteral("protoinfo")).toString().toLatin1();
    return true;
}

void applyGroupUpdateNotice(const QString &groupId, const MucRoomUpdatePresenceMessage &notice,
                            const QString &noticeId, PushEffects &effects)
{
    Group *group = isGroupId(groupId) ? XmppPeerStorage::instance()->group(groupId) : nullptr;
    if (!group || !group->hasMember(Session::currentUsername())) {
        LOG_WARNING(QStringLiteral("group update notice for %1 dropped: not a group of this account").arg(groupId));
        return;
    }
    NoticeFiler filer(*group, noticeId, effects);
    bool changed = false;
    const bool answeredBefore = answersApplications(*group);
    const QString owner = recordText(notice.owner());
    if (notice.has_owner() && !owner.isEmpty() && group->hasMember(owner)) {
        const QString before = group->owner();
        if (owner != before) {
            group->setOwner(owner);
            filer.file(kOwnerChangedTips, before, owner, false);
            changed = true;
        }
    }
    if (notice.has_update_fields() && setsProperties(notice.update_fields())) {
        const Request &fields = notice.update_fields();
        group->applyMucRoomSetProperties(fields);
        for (const NoticeRule &rule : kNoticeRules)
            if ((fields.*rule.present)())
                filer.file(rule.tipsType, group->owner(), QString(), rule.state && (fields.*rule.state)());
        changed = true;
    }
    if (answersApplications(*group) != answeredBefore)
        effects.applicationAnswerersChanged(group);
    if (changed)
        effects.groupUpdated(group);
}

}  // namespace Xmpp
