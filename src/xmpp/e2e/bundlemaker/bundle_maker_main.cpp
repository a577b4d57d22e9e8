// key-bundle-maker --out FILE [--one-time-keys N] OWNER...
//
// Writes {"key_bundles": {OWNER: hex of the serialised private bundle}} to
// FILE, one fresh bundle per owner (an account's name or a group's id), in
// the form the local organisation server seeds. FILE holds private keys: it
// is written readable by its owner only, and nothing of it is printed.

#include "xmpp/e2e/e2ekeybundle.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTextStream>

namespace {

int failure(const QString &reason)
{
    QTextStream(stderr) << "key-bundle-maker: " << reason << Qt::endl;
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Makes key bundles for the local organisation server."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The JSON file to write."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption oneTime(QStringLiteral("one-time-keys"), QStringLiteral("One-time keys per bundle."),
                                     QStringLiteral("N"), QStringLiteral("20"));
    parser.addOptions({out, oneTime});
    parser.addPositionalArgument(QStringLiteral("OWNER"), QStringLiteral("Account names and group ids."));
    parser.process(app);

    const QStringList owners = parser.positionalArguments();
    if (!parser.isSet(out) || owners.isEmpty())
        return failure(QStringLiteral("--out and at least one owner are required"));
    bool countOk = false;
    const int count = parser.value(oneTime).toInt(&countOk);
    if (!countOk || count < 1 || count > 1000)
        return failure(QStringLiteral("--one-time-keys must be a number from 1 to 1000"));

    QJsonObject bundles;
    for (const QString &owner : owners) {
        const PrivateKeyBundle keys = generatePrivateKeyBundle(count);
        const QByteArray record = keys.identity.isNull() ? QByteArray() : serialisedPrivateBundle(keys);
        if (record.isEmpty())
            return failure(QStringLiteral("no key bundle could be made for %1").arg(owner));
        bundles.insert(owner, QString::fromLatin1(record.toHex()));
    }
    QSaveFile file(parser.value(out));
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(QJsonObject{{QStringLiteral("key_bundles"), bundles}}).toJson()) < 0
        || !file.commit())
        return failure(QStringLiteral("%1 cannot be written: %2").arg(parser.value(out), file.errorString()));
    if (!QFile::setPermissions(parser.value(out), QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return failure(QStringLiteral("%1 cannot be kept private").arg(parser.value(out)));
    return 0;
}
