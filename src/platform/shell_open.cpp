#include "platform/shell_open.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QVariantMap>

namespace {

// Answers of the desktop's services come at once; a service that hangs
// must not hold the window for long.
constexpr int kBusTimeoutMs = 3000;

bool callSessionService(const QString& service, const QString& path, const QString& interface, const QString& method,
                        const QVariantList& arguments) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, kBusTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

// The default program through xdg-open.
void openWithDefault(const QString& target) {
    QProcess::startDetached(QStringLiteral("xdg-open"), {target});
}

bool chooseThroughPortal(const QString& name, bool mail) {
    const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    const QString interface = QStringLiteral("org.freedesktop.portal.OpenURI");
    const QVariantMap options{{QStringLiteral("ask"), true}};
    if (mail) {
        return callSessionService(service, path, interface, QStringLiteral("OpenURI"),
                                  {QString(), name, options});
    }
    // The portal takes a local file as an open descriptor, not as a name.
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    return callSessionService(service, path, interface, QStringLiteral("OpenFile"),
                              {QString(), QVariant::fromValue(QDBusUnixFileDescriptor(file.handle())), options});
}

}  // namespace

bool isMailLink(const QString& name) {
    return name.startsWith(QLatin1String("mailto:"));
}

void psOpenFile(const QString& name, bool openWith) {
    const bool mail = isMailLink(name);
    if (openWith && chooseThroughPortal(name, mail)) {
        return;
    }
    // A file name is handed over as a path, so that nothing in it reads as an option or a scheme.
    openWithDefault(mail ? name : QFileInfo(name).absoluteFilePath());
}

void psShowInFolder(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString uri = QString::fromUtf8(QUrl::fromLocalFile(absolute).toEncoded());
    if (callSessionService(QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                           QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"),
                           {QStringList{uri}, QString()})) {
        return;
    }
    openWithDefault(QFileInfo(absolute).absolutePath());
}
