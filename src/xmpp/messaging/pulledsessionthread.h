#pragma once

#include "xmpp/messaging/pulledtrees.h"

#include <QByteArray>
#include <QThread>

#include <atomic>
#include <future>
#include <memory>

class ChatSessionMessageGetResponse;

namespace Xmpp {

class Message;
class MessageSession;
class Peer;

// A page's answer already read from its text by the session, which reads
// it for its result code and numbers: a page of a thousand is a megabyte
// that the page's thread then need not decode and parse again.
using PulledAnswer = std::shared_ptr<const ChatSessionMessageGetResponse>;

// Files one page of chat history the server returned, on a thread of its
// own. Kind 1 hands every record back to the manager as a live element (the
// tree made here, which a chat message's worker reads and frees, not the
// manager's thread); kind 2 files the
// records into the message store here (but hands back a member's secure
// line that waits for the member's keys) and then tells the session which
// chat received older history. The page is the base64 text of
// a ChatSessionMessageGetResponse whose records hold message stanzas.
// An interruption stops the page at its next record, with nothing more said.
// The trees it hands out come back to it to be freed (see PulledTrees):
// once the page is filed it waits for them, unless interrupted or let go.
class PulledSessionThread : public QThread
{
    Q_OBJECT

public:
    // peer: the chat a kind-2 page was asked for; its pending flag is
    // cleared when the page ends, whatever the page held. session may be
    // null (its steps are skipped). answerFollows: the thread reads and
    // files nothing until handAnswer, so that it can start up while the
    // answer is read elsewhere; otherwise it reads the text itself.
    PulledSessionThread(QObject *parent, MessageSession *session, const QByteArray &page, int kind,
                        Peer *peer = nullptr, bool answerFollows = false);

    // Once, for a thread made with answerFollows: the page read whole from
    // its text, freed on the thread once filed, or null for the thread to
    // read the text itself.
    void handAnswer(PulledAnswer answer);

    // From now on the thread ends without waiting for its trees: their
    // holders (the manager's queue among them) may be going away.
    void letGo() { m_letGo = true; }

    // One kind-2 record; takes the element. The filed message, or null.
    Message *processPulledRecord(QDomElement *element, int status);

signals:
    void chatDomRequested(const Xmpp::PulledElement &element, int status);

protected:
    void run() override;

private:
    // The peer of the first filed message of a kind-2 page.
    Peer *fileRecords();

    MessageSession *m_session;
    QByteArray m_page;
    std::promise<PulledAnswer> m_answer;
    std::future<PulledAnswer> m_handedAnswer;
    int m_kind;
    Peer *m_peer;
    PulledTrees m_trees;
    std::atomic<bool> m_letGo{false};
};

}  // namespace Xmpp
