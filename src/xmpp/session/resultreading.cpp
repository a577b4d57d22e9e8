#include "xmpp/session/resultreading.h"

#include "lang/langfill.h"
#include "protobuf/serialization.h"

#include "protobuf/velkchat.pb.h"

namespace Xmpp {

void writeLogLine(const LogLine &line, const QString &text)
{
    TVX_LOG_LINE(LogCategory::None, QString(), line.level, text);
}

ResultOutcome readResultOf(XmppResult kind, const ProtoBufBaseIQ &iq, google::protobuf::MessageLite *response,
                           ResultHead head, const ResultLines &lines)
{
    ResultOutcome outcome;
    if (kind == XmppResultError) {
        writeLogLine(lines.iqError, QString::fromUtf8(lines.iqError.text).arg(iq.id()).arg(int(kind)));
        outcome.code = -1;
        if (lines.errorTextFirst)
            outcome.description = iq.error().text();
        if (outcome.description.isEmpty())
            outcome.description = serverErrorText(-1, -1);
        return outcome;
    }
    if (kind != XmppResultSuccess) {
        writeLogLine(lines.timeout, QString::fromUtf8(lines.timeout.text).arg(iq.id()).arg(int(kind)));
        outcome.code = -2;
        outcome.description = serverErrorText(-2, -1);
        return outcome;
    }
    const Protobuf::ParseStatus status = Protobuf::parseFromBase64(iq.resultText().toLatin1(), response);
    const OpBaseResult *result = Protobuf::isWholeMessage(status) ? head(*response) : nullptr;
    if (!result) {
        writeLogLine(lines.noResult, QString::fromUtf8(lines.noResult.text));
        outcome.code = -1;
        outcome.description = serverErrorText(-1, -1);
        return outcome;
    }
    if (result->return_code() != 0) {
        outcome.code = int(result->return_code());
        outcome.description = QString::fromStdString(result->description());
        QString line = QString::fromUtf8(lines.returnCode.text);
        if (lines.returnCodeDetails)
            line = line.arg(outcome.code).arg(outcome.description);
        writeLogLine(lines.returnCode, line);
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

}  // namespace Xmpp
