// Which deployment the program talks to, decided once at start-up.

#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"
#include "storage/mapfile.h"
#include "xmpp/iq/serverdiscovery.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/deploymentsettings.h"
#include "xmpp/velkmanager/departmentmanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace Xmpp {

namespace {

const QString defaultDeployment = QStringLiteral("tvx");

}  // namespace

// Takes the stored selection first, then the server_host file beside the program, then the
// default. *store becomes true only for a name accepted from the file, so the default is never
// saved and the file is looked at again next time.
QString XmppManager::localServerName(const QString &storedSelection, const QString &programFolder, bool *store)
{
    *store = false;
    if (!storedSelection.isEmpty())
        return storedSelection;
    const QString path = QDir(programFolder).filePath(QStringLiteral("server_host"));
    LOG_INFO(QStringLiteral("check discovery local host path:%1").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return defaultDeployment;
    LOG_INFO(QStringLiteral("discovery local host exist"));
    QByteArray head = file.read(256).trimmed();
    // Trimming leaves zero bytes in place, so the name is cut at the first one: "abc" followed by
    // two zero bytes gives "abc".
    const int zero = head.indexOf('\0');
    if (zero >= 0)
        head.truncate(zero);
    const QString name = QString::fromUtf8(head);
    LOG_INFO(QStringLiteral("discovery local host exist, server:%1").arg(name));
    if (name.isEmpty())
        return defaultDeployment;
    // The file is anyone's to write who can write beside the program: only
    // a plain name goes into the request.
    if (!isDeploymentName(name)) {
        LOG_WARNING(QStringLiteral("discovery local host refused: not a deployment name"));
        return defaultDeployment;
    }
    *store = true;
    return name;
}

void XmppManager::discoverLocalServer()
{
    XmppManager *manager = instance();
    if (!manager)
        return;
    bool store = false;
    const QString name = localServerName(Local::serverSelection(), QCoreApplication::applicationDirPath(), &store);
    // Saved before discovery starts, so a later call finds the name as the stored selection and
    // does not read the file.
    if (store)
        Local::setServerSelection(name, true);
    // Created and connected once. Connecting on each call would emit the outcome signals several
    // times for one answer.
    if (!manager->m_discovery) {
        manager->m_discovery = new ServerDiscovery(manager);
        connect(manager->m_discovery, &ServerDiscovery::finished, manager, [manager](bool ok) {
            manager->setConnectProgress(ProgressServerAnswered);
            if (ok) {
                // The departments of another server are not this one's.
                DepartmentManager::instance()->clear();
                emit manager->serverDiscoverSucceed();
            } else {
                emit manager->serverDiscoverFailed();
            }
        });
    }
    const DeploymentSettings &settings = deploymentSettings();
    // When start() refuses, failure is emitted here and the progress stays as it was; it moves to
    // the exchange step only once discovery is running.
    if (!manager->m_discovery->start(settings.discoveryHost, name, settings.caCertificates)) {
        emit manager->serverDiscoverFailed();
        return;
    }
    manager->setConnectProgress(ProgressServerExchange);
}

}  // namespace Xmpp
