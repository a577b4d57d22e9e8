#include "core/logs.h"
#include "xmpp/model/message.h"
#include "xmpp/model/messagefactory.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/tipscontent.h"

namespace Xmpp {

Message *XmppMessageStorage::createTipsMessage(const QString &peerId, int tipsType, const QString &uniqueId,
                                               const QString &source, const QString &sourceNick,
                                               const QString &target, const QString &targetNick, bool sw,
                                               const QString &info, const QString &timestamp,
                                               const QString &seqNo)
{
    if (peerId.isEmpty() || tipsType == 0) {
        LOG_WARNING(QStringLiteral("invalid peer or tips type for msg creation"));
        return nullptr;
    }
    if (message(uniqueId)) {
        LOG_WARNING(QStringLiteral("duplicate tips message"));
        return nullptr;
    }
    TipsContent content;
    content.type = tipsType;
    content.source = source;
    content.sourceNick = sourceNick;
    content.target = target;
    content.targetNick = targetNick;
    content.sw = sw;
    content.info = info;
    TipsMessageFactory factory;
    factory.setContent(content.toJson());
    factory.setWith(peerId);
    factory.setId(uniqueId);
    Message *tips = factory.create();
    if (!tips)
        return nullptr;
    tips->setSrc(QString());
    tips->setDir(Message::Send);
    tips->setState(Message::Success);
    tips->setSecurity(true);
    tips->setBurnType(Message::BurnNever);
    if (!timestamp.isEmpty())
        tips->setTimestamp(timestamp);
    if (!seqNo.isEmpty()) {
        bool ok = false;
        const quint64 number = seqNo.toULongLong(&ok, 10);
        tips->setSeqNo(ok ? number : 0);
    }
    insert(peerId, tips);
    addMessage(peerId, tips);
    return tips;
}

}  // namespace Xmpp
