// Server records of any bytes through the peers' record parsers: the first
// byte picks the record, the rest is its wire form. The objects do not
// persist; key bundles reach the process-wide key store.
#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/channel.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"

#include <cstdint>

namespace {

// A default Record is filled from the bytes and reaches apply only when the parse counts as a
// whole message, so refused bytes end the run before a peer is built.
template <typename Record, typename Apply>
void feed(const QByteArray &bytes, Apply apply)
{
    Record record;
    if (Protobuf::isWholeMessage(Protobuf::parseFromBytes(bytes, &record)))
        apply(record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The check above keeps size - 1 from wrapping. An input of one byte still goes on, with an
    // empty wire form.
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    // The remainder runs from 0 to 5, so any first byte picks a record: 8 gives 2, a channel, and
    // 11 gives 5, which the default branch takes.
    switch (data[0] % 6) {
    case 0:
        feed<UserPublicSyncResponse>(bytes, [](const UserPublicSyncResponse &record) {
            Xmpp::User user(QStringLiteral("u1"));
            user.persist = false;
            // The getters are called after the parse so that the label and key-type code also runs
            // on the values the record left behind.
            user.parseUserPublicSyncResponse(&record);
            (void)user.fullName();
            (void)user.velkType();
        });
        break;
    case 1:
        feed<StrangerInfo>(bytes, [](const StrangerInfo &record) {
            Xmpp::User user(QStringLiteral("u2"));
            user.persist = false;
            user.parseStrangerInfo(record);
        });
        break;
    case 2:
        feed<ChannelInfo>(bytes, [](const ChannelInfo &record) {
            Xmpp::Channel channel(QStringLiteral("c1"));
            channel.persist = false;
            channel.parseChannelInfo(record);
        });
        break;
    case 3:
        feed<BotInfo>(bytes, [](const BotInfo &record) {
            Xmpp::Bot bot(QStringLiteral("b1"));
            bot.persist = false;
            bot.parseBotInfo(record);
        });
        break;
    case 4:
        feed<MucRoomInfo>(bytes, [](const MucRoomInfo &record) {
            // The picture is asked for after the parse, so the avatar code meets whatever the room
            // record set.
            Xmpp::PublicGroup group(QStringLiteral("u1_2"));
            group.parseMucRoomInfo(record);
            (void)group.currentAvatar();
        });
        break;
    default:
        feed<MucRoomUpdateInfo>(bytes, [](const MucRoomUpdateInfo &record) {
            Xmpp::PublicGroup group(QStringLiteral("u1_2"));
            // Members are set before the update is applied, so the update meets a list that
            // already holds two ids.
            group.setMembers({QStringLiteral("u1"), QStringLiteral("u3")});
            group.applyMucRoomUpdate(record);
            (void)group.currentAvatar();
        });
        break;
    }
    return 0;
}
