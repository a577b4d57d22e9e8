#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace Platform {

// What the update steps need of the program around them, handed in by the
// application (this layer sits below the log, the session and the server
// information).
struct UpdateSettings {
    // Ends in "/"; "kupdates" lies below it.
    QString workingFolder;
    // Ends in "/"; the program and its Updater lie in it.
    QString programFolder;
    // The running messenger's version number; only a greater one installs.
    quint32 ownVersion = 0;
    // The PKCS#1 PEM public key that update packages are signed with.
    QByteArray publicKeyPem;
    // One line of the update log (error level), any thread; unset: the
    // platform layer's log.
    std::function<void(const QString&)> logError;

    QString updatesFolder() const { return workingFolder + QStringLiteral("kupdates"); }
    QString treeFolder() const { return workingFolder + QStringLiteral("kupdates/temp"); }
    void log(const QString& line) const;
};

}  // namespace Platform
