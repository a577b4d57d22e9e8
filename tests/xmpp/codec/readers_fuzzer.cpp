// Any text as the answer or pushed message of any reader: the first byte
// picks the message. Reading never crashes, a message read whole writes
// bytes that read back whole to the same bytes, and a failed read of text
// that is not base64 leaves nothing behind.
#include "protobuf/velkchat.pb.h"
#include "xmpp/codec/messagereader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <tuple>

namespace {

using Readers = std::tuple<
    // sync, sessions and messages
    AllSyncResponse, UserPublicPresenceMessage, UserPrivateSyncResponse, ChangedMessageSyncResponse,
    ChatSessionMessageGetResponse, ChatSessionMessageStatusGetResponse, ChatSessionCleanUnreadResponse,
    ChatSessionDeleteResponse, ChatMessageDeleteResponse, ChatSessionCleanUnreadPresence,
    ChatSessionDeletePresence, ChatMessageDeletePresence, CleanAllMessageForUserPresenece,
    AttentionMessageManagementPresence, GroupTopMessageConfirmPresence, GroupAttentionMessageGetResponse,
    GroupUnconfirmedTopMessageGetResponse, EndSessionInfo,
    // users, groups and lookups
    UserPublicSetResponse, MucRoomSetPropertiesResponse, MucroomBasicGetResponse, UserBasicGetResponse,
    PublicMucGetResponse, PublicUserGetResponse, PublicUserDepartmentResponse, OfVskeyDataResponse,
    MucRoomUpdatePresenceMessage, SubscribedMessage,
    // cloud notes, files and storage
    PeltoDirectoryCreateResponse, PeltoDirectoryQueryResponse, PeltoDirectoryModifyResponse,
    PeltoDirectoryDeleteResponse, PeltoMessageSetResponse, PeltoMessageDirectoryQueryResponse,
    GetUploadToketResponse, GetSeaweedfsUploadTokenResponse, GetSeaweedfsCapacityResponse,
    CapacityManagementGetResponse, MessageManagementGetResponse,
    // votes and reviews
    MucVoteCreateResponse, MucVoteInfoListResponse, MucVoteInfoQueryResponse, MucVoteResponse,
    MucVoteCloseResponse, MucVoteDeleteResponse, MucReviewCreateResponse, MucReviewInfoListResponse,
    MucReviewInfoQueryResponse, MucReviewResponse, MucReviewCloseResponse, MucReviewDeleteResponse,
    MucVoteMessageInfo, MucReviewMessageInfo,
    // channels, bots and attachments
    ChannelQueryResponse, SubscribeChannelResponse, UnSubscribeChannelResponse, ChannelUnSubscribePrecense,
    ChannelArticleHistoryQueryResponse, TopArticleQueryResponse, AllBotsInfoSyncResponse, BotQueryResponse,
    SubscribeBotResponse, UnSubscribeBotResponse, BotInfoUpdatePresence, BotSubscribePresence,
    BotUnSubscribePresence, Articles, VKWebShare,
    // key bundles, envelope and workspace
    E2EKeyBundleQueryResponse, FriendE2EKeyBundleQueryResponse, MucroomE2EKeyBundleQueryResponse,
    E2EKeysPublicBundle, E2EKeysPrivateBundle, E2EMessage, ExternalApplicationsResponse>;

template <typename Message>
void check(const Xmpp::ReadMessage<Message> &read)
{
    if (read.status == Protobuf::ParseStatus::MalformedBase64 && read.message.ByteSizeLong() != 0)
        __builtin_trap();
    if (!read.isWhole())
        return;
    const QByteArray bytes = Protobuf::serializeToBytes(read.message);
    const auto again = Xmpp::readRawMessage<Message>(bytes);
    if (!again.isWhole() || Protobuf::serializeToBytes(again.message) != bytes)
        __builtin_trap();
}

template <size_t... I>
void readAs(size_t pick, const QByteArray &text, std::index_sequence<I...>)
{
    ((pick == I ? check(Xmpp::readMessage<std::tuple_element_t<I, Readers>>(text)) : void()), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    constexpr size_t count = std::tuple_size<Readers>::value;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), int(size - 1));
    // The last pick reads raw bytes as the decrypted head does; the others
    // read base64, of the input itself or of its bytes encoded, so that the
    // parsers see any wire bytes and not only text that happens to decode.
    const size_t pick = data[0] % (count + 1);
    if (pick == count) {
        check(Xmpp::readRawMessage<E2EMessageHead>(rest));
        return 0;
    }
    const QByteArray text = (data[0] & 0x80) ? rest.toBase64() : rest;
    readAs(pick, text, std::make_index_sequence<count>());
    return 0;
}
