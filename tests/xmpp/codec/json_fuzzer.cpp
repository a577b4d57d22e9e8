// Any text as the JSON of a message's article list or web share. The
// conversions never crash and always give base64 that reads back as their
// message with every required field.
#include "protobuf/velkchat.pb.h"
#include "xmpp/codec/channelcodecs.h"
#include "xmpp/codec/messagereader.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString json = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const auto articles = Xmpp::readMessage<Articles>(Xmpp::articlesFromJson(json));
    if (articles.status != Protobuf::ParseStatus::Complete)
        __builtin_trap();
    const auto share = Xmpp::readMessage<VKWebShare>(Xmpp::webShareFromJson(json));
    if (share.status != Protobuf::ParseStatus::Complete)
        __builtin_trap();
    return 0;
}
