// The info-sync pushes as a peer or a broken server may send them, applied to
// stores held in memory (no database open): a private-settings push, a user
// update notice from a chosen sender, a group update notice, or a group
// update's roominfo text.
// Nothing may crash, and nothing but the signed-in user's settings may come
// from a push that names someone else.
#include "protobuf/velkchat.pb.h"
#include "xmpp/codec/messagereader.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/session/infosyncpushes.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

class Ignore : public Xmpp::PushEffects
{
public:
    void userUpdated(Xmpp::User *) override {}
    void groupUpdated(Xmpp::Group *) override {}
    void selfUpdated() override {}
    void selfVelkChanged() override {}
    void noticeFiled(Xmpp::Message *) override {}
    void applicationAnswerersChanged(Xmpp::Group *) override {}
};

void seed()
{
    Xmpp::setSignedInUser(QStringLiteral("u1001"));
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
    for (const char *id : {"u1001", "u1002"}) {
        Xmpp::User user{QString::fromLatin1(id)};
        user.persist = false;
        peers->addUser(user, false);
    }
    Xmpp::Group team(QStringLiteral("u1001_1"));
    team.persist = false;
    team.setMembers({QStringLiteral("u1001"), QStringLiteral("u1002")});
    peers->addGroup(team, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    seed();
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), int(size - 1));
    Ignore effects;
    switch (data[0] % 4) {
    case 0:
        Xmpp::applyPrivateSettingsPush(Xmpp::readMessage<UserPrivateSyncResponse>(rest.toBase64()).message, effects);
        break;
    case 1: {
        const QString sender = (data[0] & 4) ? QString() : QStringLiteral("u1002");
        Xmpp::applyUserUpdateNotice(Xmpp::readMessage<UserPublicPresenceMessage>(rest.toBase64()).message, sender,
                                    effects);
        break;
    }
    case 2:
        // The bytes as the notice of the group the account is in.
        Xmpp::applyGroupUpdateNotice(QStringLiteral("u1001_1"),
                                     Xmpp::readMessage<MucRoomUpdatePresenceMessage>(rest.toBase64()).message,
                                     QString::number(size), effects);
        break;
    default: {
        QString group;
        QByteArray protoinfo;
        if (Xmpp::readRoomInfo(QString::fromUtf8(rest), &group, &protoinfo))
            Xmpp::applyGroupUpdateNotice(
                group, Xmpp::readMessage<MucRoomUpdatePresenceMessage>(protoinfo).message, QStringLiteral("f"), effects);
        break;
    }
    }
    Xmpp::XmppMessageStorage::instance()->clear();
    Xmpp::XmppPeerStorage::instance()->clear();
    return 0;
}
