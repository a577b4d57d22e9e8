#pragma once

#include "xmpp/session/grouptasklines.h"
#include "xmpp/iq/resulthandler.h"
#include "xmpp/session/resultreading.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <google/protobuf/repeated_field.h>

#include <limits>

// What the vote and review result slots share: reading the reply into the
// request's class and response, and the records they hand out for the
// length of one emission.
namespace Xmpp {

constexpr int kGroupTaskTimeoutSeconds = 10;
constexpr int kGroupTaskRetries = 3;

// The id a failed create reports.
constexpr quint64 kNoGroupTaskId = std::numeric_limits<quint64>::max();

class XmppManager;

// Hands a built vote or review request to the tracker; the IQ's id, or
// empty when the tracker refused it.
template <typename Manager, typename Iq>
QString sendGroupTask(Manager &manager, Iq *iq, const QByteArray &request, ResultSlot<Manager> slot)
{
    iq->setRequestText(QString::fromLatin1(request));
    return manager.sendRequest(iq, kGroupTaskTimeoutSeconds, kGroupTaskRetries, slot);
}

// False (no signal follows) when the stanza is not the request's class.
template <typename Iq, typename Response>
bool readGroupTaskReply(XmppResult result, KXmppStanza *stanza, const GroupTaskLines &lines, Iq **iq,
                        Response *response, ResultOutcome *outcome)
{
    *iq = resultIqOf<Iq>(stanza, lines.lines());
    if (!*iq)
        return false;
    *outcome = readResult(result, **iq, response, lines.lines());
    return true;
}

// A copy of each record of a reply, in reply order, freed with this object
// (right after the emission: receivers are connected directly).
template <typename Record>
class RecordCopies
{
public:
    explicit RecordCopies(const google::protobuf::RepeatedPtrField<Record> &records)
    {
        m_list.reserve(records.size());
        for (const Record &record : records)
            m_list.append(new Record(record));
    }
    ~RecordCopies() { qDeleteAll(m_list); }
    RecordCopies(const RecordCopies &) = delete;
    RecordCopies &operator=(const RecordCopies &) = delete;

    QList<Record *> *list() { return &m_list; }

private:
    QList<Record *> m_list;
};

}  // namespace Xmpp
