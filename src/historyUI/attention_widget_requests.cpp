/*
 * Passes the attention panel's requests to the installed AttentionRequests, or else to a stateless
 * session form that looks up the XmppManager again on each call and answers with an empty id when
 * there is none.
 */
#include "historyUI/attention_widget_requests.h"

#include "xmpp/session/xmppmanager.h"

namespace {

class SessionAttentionRequests : public AttentionRequests {
public:
    QString getGroupAttentionMessages(const QString& group, quint64 startSeqNo, int pageSize) override {
        Xmpp::XmppManager* session = Xmpp::XmppManager::instance();
        return session ? session->getGroupAttentionMessages(group, startSeqNo, pageSize) : QString();
    }
    QString confirmGroupTopMessage(const QString& group, const QList<quint64>& seqNos) override {
        Xmpp::XmppManager* session = Xmpp::XmppManager::instance();
        return session ? session->confirmGroupTopMessage(group, seqNos) : QString();
    }
};

// Not owned: nothing here deletes it, so an installed object has to stay alive until it is
// replaced.
AttentionRequests* installed = nullptr;

}  // namespace

AttentionRequests& attentionRequests() {
    static SessionAttentionRequests session;
    return installed ? *installed : session;
}

void setAttentionRequests(AttentionRequests* requests) {
    installed = requests;
}
