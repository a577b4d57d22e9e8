#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

// The texts that identify this client when it signs in. GUI thread.
namespace App {

// "desktop.win"
QString platformString();

// The login public key (RSA-1024, PKCS#1 DER in base64, laid out as three
// segments of four blanks and 64, 64 and 60 characters). A deployment
// setting; the default is the development key of the local organisation
// server.
QString loginPublicKey();
void setLoginPublicKey(const QString& key);

// The first IPv4 address of this machine other than 127.0.0.1; "127.0.0.1"
// when there is none.
QString localIpAddress();
QString firstIpv4Address(const QList<QHostAddress>& addresses);

// What the resource is made of, per network interface.
struct InterfaceFacts {
    QString name;
    QString hardwareAddress;  // "AA:BB:CC:DD:EE:FF"
    bool loopback = false;
    bool up = false;
};

// The XMPP resource of one installation: "desktop.win." and the MD5 of the
// first live interface's hardware address (or a random id kept for the
// process) followed by the working folder.
class DeviceIdentity {
public:
    using InterfaceList = std::function<QList<InterfaceFacts>()>;
    explicit DeviceIdentity(InterfaceList interfaces);

    QString resource(const QString& workingFolder);

private:
    InterfaceList interfaces_;
    QString hardwareAddress_;
    QString randomId_;
};

// The process's resource, from the machine's interfaces and working folder.
QString deviceResource();

}  // namespace App
