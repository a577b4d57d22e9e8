// The last step of a sign-in, the welcome note of the cloud-notes chat and
// the report that closes a remote log collection.

#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"
#include "lang/langtext.h"
#include "xmpp/model/messagefactory.h"
#include "xmpp/session/sessionaddresses.h"
#include "xmpp/net/velknetwork.h"
#include "xmpp/store/messagestore.h"

#include "kxmpp/kxmppoutgoingclient.h"

namespace Xmpp {

bool XmppManager::sendOnlinePresence()
{
    // Straight out: the presence tracker would resend it after a drop,
    // when the next connection sends its own.
    m_client.stream()->sendPacket(KXmppPresence());
    LOG_INFO(QStringLiteral("online."));
    setConnectProgress(ProgressOnline);
    emit xmppOnline();
    return true;
}

void XmppManager::insertCloudWelcomeMessage()
{
    TextMessageFactory factory;
    factory.setContent(langText(lng_welcome_velk_cloud));
    factory.setWith(currentUsername());
    Message *message = factory.create();
    if (!message)
        return;
    message->setSrc(currentUsername());
    message->setReadState(Message::Read);
    message->setDir(Message::Recv);
    message->setState(Message::Success);
    message->setSecurity(true);
    message->setBurnType(Message::BurnNever);
    // Cached first: the chat's list takes it only once the own user is a
    // known peer, and the store must own it either way.
    XmppMessageStorage *messages = XmppMessageStorage::instance();
    messages->insert(message->uniqueId(), message);
    messages->addMessage(currentUsername(), message);
    emit newMessageReceived(message);
}

bool XmppManager::uploadCollectedLogs(const QString &collectId, const QString &logUrl)
{
    const QString url = appServerUrl(QStringLiteral("/app/log/collect_result"));
    // The keys' order is the query's order: collect_id, logurl, status.
    const VelkNetWork::Parameters parameters = {{QStringLiteral("collect_id"), collectId},
                                                {QStringLiteral("logurl"), logUrl},
                                                {QStringLiteral("status"), QStringLiteral("success")}};
    VelkNetWork::httpsGet(url, parameters, [](QNetworkReply *) {});
    return true;
}

}  // namespace Xmpp
