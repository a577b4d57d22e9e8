#pragma once

#include <QList>
#include <QString>

// What the attention panel asks of the session: an older page of a group's
// attention messages from a server sequence number, and the confirmation
// of the attention messages the user has seen. Each returns the request's
// id, empty when nothing was sent (not connected). The session's form
// reaches the signed-in XmppManager; a test installs its own. GUI thread.
class AttentionRequests {
public:
    virtual ~AttentionRequests() = default;
    virtual QString getGroupAttentionMessages(const QString& group, quint64 startSeqNo, int pageSize) = 0;
    virtual QString confirmGroupTopMessage(const QString& group, const QList<quint64>& seqNos) = 0;
};

// The installed one, else the session's form.
AttentionRequests& attentionRequests();
// Null puts the session's form back.
void setAttentionRequests(AttentionRequests* requests);
