#pragma once

#include "storage/task.h"
#include "xmpp/store/resulthandlers.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>

namespace Xmpp {

// One chat of the chat list as local storage knows it.
struct DialogEntry {
    QString peerName;
    QString firstUnreadId;
    QString lastMessageId;
    // Left for the chat list.
    QString extraText1;
    QString extraText2;
    int unreadCount = 0;
    qint64 lastTimestamp = 0;
};

using DialogEntryPtr = QSharedPointer<DialogEntry>;
using DialogMap = QMap<QString, DialogEntryPtr>;

// One chat's summary for the changed-session request.
struct SessionSeqInfo {
    QString peerName;
    int firstSeqNo = 0;
    quint64 lastLocalSeqNo = 0;
    int unreadCount = 0;
};

using SessionSeqInfoPtr = QSharedPointer<SessionSeqInfo>;

using DialogReceiver = XmppReceiverPtr<const DialogMap &>;

// Fills the chat list from local storage on a worker: with the flag set it
// first has the session restore its local data, and after handing the
// dialogs over asks it to fetch the server's.
class DialogLoadTask : public Task
{
public:
    DialogLoadTask(bool loadLocalData, DialogReceiver receiver);
    void process() override;
    void finish() override;

private:
    DialogReceiver m_receiver;
    DialogMap m_result;
    bool m_loadLocalData;
};

}  // namespace Xmpp
