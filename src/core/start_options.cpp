/*
 * Turns the process arguments into StartOptions in two steps: a look at a lone argument as a
 * possible login token, then a walk over the whole list for switches and links. Link payloads go
 * through decodeSchemeData, and the action named inside decides which fields are set. The options
 * are filled in place, so a field that no argument touches keeps the value it had.
 */
#include "core/start_options.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/logs.h"
#include "platform/process_info.h"

namespace {

const QString kScheme = QStringLiteral("tarnovelix:");
// Built from kScheme, which must stay above it: globals of one file are initialised in the order
// of their definitions.
const QString kMessageAction = kScheme + QStringLiteral("sendmsg?");
const QString kPhoneTarget = QStringLiteral("tophonenumber=");
const QString kSchemeData = QStringLiteral("vk-data=");

// Used for paths and the start URL; the token and the scheme links are read as UTF-8 instead.
QString local8Bit(const QByteArray& bytes) {
    return Platform::local8BitCodec()->toUnicode(bytes);
}

// A missing key or a value that is not a string gives an empty text, so callers need no separate
// check.
QString trimmedText(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString().trimmed();
}

// Takes what follows "sendmsg?". A phone number is used as it stands, while an encoded payload is
// decoded first and its action picks the group or the user target; other actions leave the options
// alone.
void readMessageAction(const QString& rest, StartOptions& options) {
    if (rest.startsWith(kPhoneTarget)) {
        const QString user = rest.mid(kPhoneTarget.size());
        if (!user.isEmpty()) {
            options.pendingUserTarget = user;
            options.sendMessage = true;
        }
        return;
    }
    if (!rest.startsWith(kSchemeData)) {
        return;
    }
    const QString data = rest.mid(kSchemeData.size()).trimmed();
    if (data.isEmpty()) {
        return;
    }
    const QJsonObject object = decodeSchemeData(data);
    const QString action = trimmedText(object, "action");
    const QString target = trimmedText(object, "data");
    if (action == QLatin1String("auto_join_mucroom")) {
        options.pendingGroupTarget = target;
        options.sendMessage = true;
    } else if (action == QLatin1String("auto_add_friend")) {
        options.pendingUserTarget = target;
        options.sendMessage = true;
    }
}

void readShare(const QString& data, StartOptions& options) {
    if (data.isEmpty()) {
        return;
    }
    const QJsonObject object = decodeSchemeData(data);
    // Only the presence of the two keys is tested here, so their values may be empty;
    // shareDataText writes them out either way.
    if (trimmedText(object, "action") != QLatin1String("vk-share") ||
        !object.contains(QLatin1String("vk_share_content_type")) ||
        !object.contains(QLatin1String("vk_share_app_id"))) {
        return;
    }
    options.share = true;
    options.shareData = shareDataText(object);
}

}  // namespace

// Built on the first call, so it does not depend on the order in which globals of different files
// are initialised.
StartOptions& startOptions() {
    static StartOptions options;
    return options;
}

QString shareDataText(const QJsonObject& received) {
    static const char* const keys[] = {"vk_share_content_type", "vk_share_web_title", "vk_share_web_url",
                                       "vk_share_web_des",      "vk_share_web_thumb", "vk_share_app_name",
                                       "vk_share_app_icon",     "vk_share_app_id"};
    // Joined by hand: QJsonObject would sort the keys, and readers expect this order.
    QStringList pairs;
    for (const char* key : keys) {
        const bool alwaysEmpty = qstrcmp(key, "vk_share_app_name") == 0 || qstrcmp(key, "vk_share_app_icon") == 0;
        // A one-key object leaves the quoting and escaping to Qt. Cutting its outer braces then
        // gives a bare pair: {"vk_share_app_id":"7"} becomes "vk_share_app_id":"7", ready to be
        // joined with the others.
        QJsonObject one;
        one.insert(QLatin1String(key), alwaysEmpty ? QString() : trimmedText(received, key));
        const QString pair = QString::fromUtf8(QJsonDocument(one).toJson(QJsonDocument::Compact));
        pairs.append(pair.mid(1, pair.size() - 2));
    }
    return QLatin1Char('{') + pairs.join(QLatin1Char(',')) + QLatin1Char('}');
}

QJsonObject decodeSchemeData(const QString& text) {
    const QByteArray base64 = QByteArray::fromHex(text.toLatin1());
    const QByteArray json = QByteArray::fromBase64(base64);
    // Failed parsing gives a null document, whose object() is empty, so callers see missing keys
    // rather than an error.
    return QJsonDocument::fromJson(json).object();
}

void parseStartArgs(const QList<QByteArray>& args, const QString& executablePath, StartOptions& options) {
    const QFileInfo program(executablePath);
    options.programFolder = program.absolutePath() + QLatin1Char('/');
    options.programName = program.fileName();

    // A link of the messenger's own scheme is what a click hands over, never
    // a login token, whatever else it holds.
    if (options.startToken.isEmpty() && args.size() == 2 && !args.at(1).startsWith('-') &&
        !QString::fromUtf8(args.at(1)).startsWith(kScheme, Qt::CaseInsensitive)) {
        options.startToken = QString::fromUtf8(args.at(1));
        LOG_INFO(QStringLiteral("start args has token:%1").arg(options.startToken.size()));
    }

    for (int i = 0; i < args.size(); ++i) {
        const QByteArray& arg = args.at(i);
        // A switch that needs a value but comes last matches no switch branch and ends up in the
        // final else, where it is ignored.
        const bool hasNext = i + 1 < args.size();
        if (arg == "-testmode") {
            options.testMode = true;
        } else if (arg == "-debug" || arg == "-noupdate") {
            // Accepted for launchers that pass them; nothing depends on them.
        } else if (arg == "-autostart") {
            options.fromAutostart = true;
        } else if (arg == "-sendpath" && hasNext) {
            // Takes everything that is left, even what looks like a switch, so the outer loop ends
            // here too: "-sendpath a -debug" gives the two paths "a" and "-debug".
            for (++i; i < args.size(); ++i) {
                options.sendPaths.append(local8Bit(args.at(i)));
            }
        } else if (arg == "-workdir" && hasNext) {
            // The value is consumed even when the folder does not exist, so that the loop does not
            // read it as an argument of its own.
            const QString folder = local8Bit(args.at(++i));
            if (QFileInfo::exists(folder)) {
                options.workingFolder = folder;
            }
        } else if (arg == "--" && hasNext) {
            options.startUrl = local8Bit(args.at(++i));
        } else {
            const QString text = QString::fromUtf8(arg);
            if (text.startsWith(kMessageAction)) {
                readMessageAction(text.mid(kMessageAction.size()), options);
            } else if (text.startsWith(kSchemeData)) {
                readShare(text.mid(kSchemeData.size()), options);
            }
        }
    }
}

void parseStartArgs(int argc, char* argv[]) {
    QList<QByteArray> args;
    for (int i = 0; i < argc; ++i) {
        // Copies the characters, so the list does not depend on argv afterwards.
        args.append(QByteArray(argv[i]));
    }
    parseStartArgs(args, Platform::executablePath(), startOptions());
}
