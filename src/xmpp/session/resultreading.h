#pragma once

#include "core/logs.h"
#include "xmpp/iq/xmppiq.h"
#include "xmpp/iq/xmppresult.h"

#include <QString>

class KXmppStanza;
class OpBaseResult;

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google

namespace Xmpp {

// One line a result slot writes to the program log.
struct LogLine
{
    const char *text;
    LogLevel level;
};

// The lines of one request's result slot, in the order of the branches:
// a stanza of another class (no arguments), an error reply and a time-out
// (the request id, then the result kind), an answer without its result head
// and an answer whose head carries a non-zero code (no arguments).
struct ResultLines
{
    LogLine wrongClass;
    LogLine iqError;
    LogLine timeout;
    LogLine noResult;
    LogLine returnCode;
    // An error reply's own text comes first; the language text only when it
    // carries none.
    bool errorTextFirst = false;
    // The return-code line names the code (%1) and the description (%2).
    bool returnCodeDetails = false;
};

// What a result slot emits: success, or the code and description of the
// failure form (-1 an error reply or an answer without a readable result
// head, -2 a time-out, else the server's return code).
struct ResultOutcome
{
    bool ok = false;
    int code = 0;
    QString description;
};

void writeLogLine(const LogLine &line, const QString &text);

// The request a result slot was given, as the class it sent; null, with the
// wrong-class line, for a stanza of another class.
template <typename IqClass>
IqClass *resultIqOf(KXmppStanza *stanza, const ResultLines &lines)
{
    auto *iq = dynamic_cast<IqClass *>(stanza);
    if (!iq)
        writeLogLine(lines.wrongClass, QString::fromUtf8(lines.wrongClass.text));
    return iq;
}

// The result head of a response, or null when the answer had none.
using ResultHead = const OpBaseResult *(*)(const google::protobuf::MessageLite &response);

// Reads an answer of a protobuf request into response and tells which form
// to emit, writing the branch's log line. An answer whose bytes do not
// parse counts as one without a result head.
ResultOutcome readResultOf(XmppResult kind, const ProtoBufBaseIQ &iq, google::protobuf::MessageLite *response,
                           ResultHead head, const ResultLines &lines);

template <typename Response>
ResultOutcome readResult(XmppResult kind, const ProtoBufBaseIQ &iq, Response *response, const ResultLines &lines)
{
    return readResultOf(kind, iq, response,
                        [](const google::protobuf::MessageLite &message) -> const OpBaseResult * {
                            const auto &typed = static_cast<const Response &>(message);
                            return typed.has_result() ? &typed.result() : nullptr;
                        },
                        lines);
}

}  // namespace Xmpp
