// The requests of the account sync: the full one after the roster, and the
// one-kind syncs that the server's change notices ask for.
#include "xmpp/session/syncversions.h"
#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/store/usersettings.h"

namespace Xmpp {

namespace {

// The one-kind syncs are answered sooner than the full one, whose tries the
// sign-in makes itself (askAgainLater), each waiting longer.
constexpr int kKindSyncSeconds = 30;
constexpr int kSyncRetries = 3;

}  // namespace

bool XmppManager::allSyncWithVersion()
{
    m_fullSync = {sendAccountSync(buildAllSyncRequest(heldSyncVersions(currentUserJid())),
                                  answerSeconds(m_fullSyncFailures), 0),
                  m_rosterFetch};
    return !m_fullSync.id.isEmpty();
}

bool XmppManager::syncKindWithVersion(int kind, qint64 version, const char *name)
{
    const quint64 asked = version == -1 ? heldSyncVersions(currentUserJid())[size_t(kind)] : quint64(version);
    if (!sendAccountSync(buildAllSyncRequest(kind, asked), kKindSyncSeconds, kSyncRetries).isEmpty())
        return true;
    LOG_WARNING(QStringLiteral("%1 failed").arg(QLatin1String(name)));
    return false;
}

QString XmppManager::sendAccountSync(const QByteArray &request, int timeoutSeconds, int retries)
{
    // Every kind left out: there is nothing to ask.
    if (request.isEmpty())
        return QString();
    auto *iq = new SyncConfigIQ();
    iq->setRequestText(QString::fromLatin1(request));
    return sendRequest(iq, timeoutSeconds, retries, &XmppManager::onConfigSyncResult);
}

bool XmppManager::syncPublicInfoWithVersion(qint64 version)
{
    return syncKindWithVersion(int(SyncKind::OwnPublicInfo), version, "syncPublicInfoWithVersion");
}

bool XmppManager::syncPrivateInfoWithVersion(qint64 version)
{
    return syncKindWithVersion(int(SyncKind::OwnPrivateSettings), version, "syncPrivateInfoWithVersion");
}

bool XmppManager::syncFriendInfoWithVersion(qint64 version)
{
    return syncKindWithVersion(int(SyncKind::Friends), version, "syncFriendInfoWithVersion");
}

bool XmppManager::syncGroupInfoWithVersion(const QString &, qint64 version)
{
    return syncKindWithVersion(int(SyncKind::Groups), version, "syncGroupInfoWithVersion");
}

bool XmppManager::syncChannelInfoWithVersion(qint64 version)
{
    return syncKindWithVersion(int(SyncKind::Channels), version, "syncChannelInfoWithVersion");
}

bool XmppManager::syncGlobalParamWithVersion(qint64 version)
{
    return syncKindWithVersion(int(SyncKind::GlobalParams), version, "syncGlobalParamWithVersion");
}

void XmppManager::resetSyncState()
{
    forgetSyncVersions(currentUserJid());
}

}  // namespace Xmpp
