#pragma once

#include <QByteArray>
#include <QString>

// The lookup of the application that handed the messenger a web page to
// share: the request to the organisation's application server and the
// reading of its answer into the completed share record (the eight keys of
// a share, the page's from the record and the application's name and icons
// from the answer).
namespace ShareAppLookup {

// The transport the request asks for: 2 for an IPv4 literal host, 4 for a
// host name. Both are verified alike (chain and host or IP name).
int transportFlag(const QString& host);
QString requestUrl(const QString& host, quint16 port);

enum class Outcome {
    NoResponse,     // no answer, or a network or TLS error
    ErrorResponse,  // no JSON object with a "return_code"
    WrongId,        // a "return_code" that is not 0
    Completed,
};

struct Result {
    Outcome outcome = Outcome::NoResponse;
    int returnCode = 0;
    // Completed: the share record as compact JSON with exactly the eight keys.
    QString record;
};

Result readReply(bool answered, const QByteArray& body, const QString& pendingRecord);

// The log line of a failed lookup.
QString failureLine(const Result& result, const QString& pendingRecord);

}  // namespace ShareAppLookup
