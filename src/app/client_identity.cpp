#include "app/client_identity.h"

#include <QNetworkInterface>
#include <QUuid>

#include "core/hashing.h"
#include "core/logs.h"
#include "core/working_folder.h"
#include "platform/process_info.h"

namespace App {
namespace {

const char kPlatform[] = "desktop.win";

QString defaultLoginPublicKey() {
    const QString blanks = QStringLiteral("    ");
    return blanks + QStringLiteral("MIGJAoGBALkidM0lhbAWNvEC98mYmSo9wOWGIAijot6UWp57XAIKI6+YQVQL3wG/") + blanks +
           QStringLiteral("n7L3ujO/dDdC9m4wfxaHMfDnroO4QR7jV9rvcOtAQcRxB294VJFRhPVOoOt79f+k") + blanks +
           QStringLiteral("WDtoVNVu2I85IBLLG7aY7K1IlyaRLA+DoWw45Q+qJGEBbZ2oyExlAgMBAAE=");
}

QString& loginKey() {
    static QString key = defaultLoginPublicKey();
    return key;
}

QList<InterfaceFacts> machineInterfaces() {
    QList<InterfaceFacts> result;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& item : all) {
        InterfaceFacts facts;
        facts.name = item.name();
        facts.hardwareAddress = item.hardwareAddress();
        facts.loopback = item.flags().testFlag(QNetworkInterface::IsLoopBack);
        facts.up = item.flags().testFlag(QNetworkInterface::IsUp);
        result.append(facts);
    }
    return result;
}

}  // namespace

QString platformString() {
    return QString::fromLatin1(kPlatform);
}

QString loginPublicKey() {
    return loginKey();
}

void setLoginPublicKey(const QString& key) {
    loginKey() = key;
}

QString firstIpv4Address(const QList<QHostAddress>& addresses) {
    const QHostAddress loopback(QHostAddress::LocalHost);
    for (const QHostAddress& address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && address != loopback) {
            return address.toString();
        }
    }
    return loopback.toString();
}

QString localIpAddress() {
    return firstIpv4Address(QNetworkInterface::allAddresses());
}

DeviceIdentity::DeviceIdentity(InterfaceList interfaces) : interfaces_(std::move(interfaces)) {}

QString DeviceIdentity::resource(const QString& workingFolder) {
    if (hardwareAddress_.isEmpty()) {
        // The first live interface decides, even when it has no address:
        // the walk then stops and the random id stands in until a later call.
        const QList<InterfaceFacts> all = interfaces_();
        for (const InterfaceFacts& item : all) {
            LOG_INFO(QStringLiteral("enum interface %1 address %2").arg(item.name, item.hardwareAddress));
            if (item.loopback) {
                continue;
            }
            if (item.up) {
                hardwareAddress_ = item.hardwareAddress;
                break;
            }
        }
    }
    QString base = hardwareAddress_;
    if (base.isEmpty()) {
        if (randomId_.isEmpty()) {
            randomId_ = QString::fromLatin1(hashMd5Hex(QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1()));
        }
        base = randomId_;
    }
    const QByteArray bytes = Platform::local8BitCodec()->fromUnicode(base + workingFolder);
    return platformString() + QLatin1Char('.') + QString::fromLatin1(hashMd5Hex(bytes));
}

QString deviceResource() {
    static DeviceIdentity identity(machineInterfaces);
    return identity.resource(workingFolder());
}

}  // namespace App
