/*
 * Feeds argument vectors to the start argument parser and compares the options that come out:
 * flags, folders, a lone login token, targets carried by links and share data. Each case is parsed
 * into a fresh options object, so nothing carries over from one to the next. The token test also
 * runs the process log, because what the parser writes there is part of what it checks.
 */
#include "core/start_options.h"

#include <gtest/gtest.h>

#include "core/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "core/logs.h"

namespace {

// Passed apart from the arguments: the folder with its trailing slash and the program name are
// expected from this path, whatever stands first in the argument vector.
const QString kExe = QStringLiteral("/opt/tarnovelix/Tarnovelix");

StartOptions parse(const QList<QByteArray>& args) {
    StartOptions options;
    parseStartArgs(args, kExe, options);
    return options;
}

// Hexadecimal text of the base64 text of the UTF-8 JSON, as the links carry it.
QByteArray schemeData(const char* json) {
    // The order matters, as the parser undoes it from the outside in. An empty object, {}, becomes
    // "e30=" in base64 and then "6533303d" in hexadecimal.
    return QByteArray(json).toBase64().toHex();
}

}  // namespace

TEST(StartOptions, FlagsFoldersAndValuesFromArgumentVectors) {
    QTemporaryDir dir;
    // Arguments reach the parser as bytes, so the folder is encoded the way file names are on this
    // system.
    const QByteArray existing = QFile::encodeName(dir.path());
    const struct Case {
        const char* name;
        QList<QByteArray> args;
        bool testMode;
        bool autostart;
        QStringList sendPaths;
        QString workingFolder;
        QString startUrl;
    } cases[] = {
        {"nothing", {"exe"}, false, false, {}, {}, {}},
        {"flags", {"exe", "-testmode", "-autostart", "-debug", "-noupdate"}, true, true, {}, {}, {}},
        {"case matters", {"exe", "-TestMode", "-testmodex"}, false, false, {}, {}, {}},
        {"sendpath takes the rest", {"exe", "-sendpath", "/a b.txt", "/c.txt", "-testmode"}, false, false,
         {"/a b.txt", "/c.txt", "-testmode"}, {}, {}},
        {"sendpath alone", {"exe", "-autostart", "-sendpath"}, false, true, {}, {}, {}},
        {"workdir existing then flag", {"exe", "-workdir", existing, "-testmode"}, true, false, {}, dir.path(), {}},
        {"workdir missing still consumed", {"exe", "-workdir", "/no/such/folder", "-testmode"}, true, false, {}, {}, {}},
        {"workdir consumes an option", {"exe", "-workdir", "-testmode"}, false, false, {}, {}, {}},
        {"start url", {"exe", "--", "https://example.org/a?b=1", "-autostart"}, false, true, {}, {},
         "https://example.org/a?b=1"},
        {"dash dash alone", {"exe", "--"}, false, false, {}, {}, {}},
    };
    // The table fixes how much each option consumes. "-sendpath" takes all that follows, even
    // "-testmode", while "-workdir" and "--" take one argument. "-workdir" does so even if the
    // folder is missing or the argument looks like an option, so in "-workdir -testmode" test mode
    // stays off.
    for (const Case& c : cases) {
        const StartOptions options = parse(c.args);
        EXPECT_EQ(options.testMode, c.testMode) << c.name;
        EXPECT_EQ(options.fromAutostart, c.autostart) << c.name;
        EXPECT_EQ(options.sendPaths, c.sendPaths) << c.name;
        EXPECT_EQ(options.workingFolder, c.workingFolder) << c.name;
        EXPECT_EQ(options.startUrl, c.startUrl) << c.name;
        EXPECT_EQ(options.programFolder, QStringLiteral("/opt/tarnovelix/")) << c.name;
        EXPECT_EQ(options.programName, QStringLiteral("Tarnovelix")) << c.name;
    }
}

TEST(StartOptions, StartTokenIsALoneArgumentAndOnlyItsLengthIsLogged) {
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // Starting the log changes the current directory, which is why the old one is saved above and
    // restored after closing.
    Logs::startIn(dir.path());
    const struct {
        QList<QByteArray> args;
        const char* token;
    } cases[] = {
        {{"exe", "s3cr3t"}, "s3cr3t"},
        {{"exe", "-s3cr3t"}, ""},
        {{"exe", "s3cr3t", "other"}, ""},
        {{"exe"}, ""},
        {{"exe", "s3cr3t-with-a-longer-tail-of-37-chars"}, "s3cr3t-with-a-longer-tail-of-37-chars"},
        // A link the messenger's scheme opens is never the login token.
        {{"exe", "tarnovelix:sendmsg?tophonenumber=8613"}, ""},
        {{"exe", "TarNovelix:anything"}, ""},
    };
    for (const auto& c : cases) {
        // A token is accepted when it is the one argument after the program entry. A leading dash,
        // a second argument or the link scheme in either spelling leaves it empty.
        EXPECT_EQ(parse(c.args).startToken, QString::fromLatin1(c.token));
    }
    Logs::close();
    QDir::setCurrent(previous);
    QDir logs(dir.filePath(QStringLiteral("DebugLogs")));
    // If no log file was made, value(0) gives an empty name and the open below fails the test,
    // where first() on an empty list would be undefined.
    QFile file(logs.filePath(logs.entryList(QDir::Files).value(0)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // 6 and 37 are the lengths of the two accepted tokens. The blank and bracket after the number
    // end it, so a length of 60 or 370 would not match.
    EXPECT_TRUE(text.contains("start args has token:6 ("));
    EXPECT_TRUE(text.contains("start args has token:37 ("));
    EXPECT_FALSE(text.contains("s3cr3t"));
    EXPECT_FALSE(text.contains("s3cr3t"));
}

TEST(StartOptions, UrlSchemeTargets) {
    const struct Case {
        const char* name;
        QByteArray arg;
        QString user;
        QString group;
        // True exactly in the cases that yield a user or a group; no case yields both.
        bool sendMessage;
    } cases[] = {
        {"phone", "tarnovelix:sendmsg?tophonenumber=13800001111", "13800001111", {}, true},
        {"phone empty", "tarnovelix:sendmsg?tophonenumber=", {}, {}, false},
        {"join room", "tarnovelix:sendmsg?vk-data=" + schemeData(R"({"action":" auto_join_mucroom ","data":" u12_34 "})"),
         {}, "u12_34", true},
        {"add friend", "tarnovelix:sendmsg?vk-data=" + schemeData(R"({"action":"auto_add_friend","data":"u77"})"),
         "u77", {}, true},
        {"noise skipped in hex and base64",
         "tarnovelix:sendmsg?vk-data=  " + schemeData(R"({"action":"auto_add_friend","data":"u9"})").insert(6, "zz") + " ",
         "u9", {}, true},
        {"other action", "tarnovelix:sendmsg?vk-data=" + schemeData(R"({"action":"open","data":"u1"})"), {}, {}, false},
        {"not an object", "tarnovelix:sendmsg?vk-data=" + schemeData(R"(["auto_add_friend"])"), {}, {}, false},
        {"garbage", "tarnovelix:sendmsg?vk-data=%%%", {}, {}, false},
        {"other action word", "tarnovelix:sendmsg?call=1", {}, {}, false},
        {"scheme case", "Tarnovelix:sendmsg?tophonenumber=1", {}, {}, false},
    };
    for (const Case& c : cases) {
        // The link stands behind a flag, so the parser has to find it past the first argument.
        // With two arguments after the program entry, no start token may come out either.
        const StartOptions options = parse({"exe", "-autostart", c.arg});
        // A link that is not understood must leave all three as they are in fresh options: both
        // targets empty and no message to send. Blanks around the action and the id are trimmed,
        // and characters that are no hexadecimal digits are skipped on decoding, as the "zz" put
        // in at offset 6 shows.
        EXPECT_EQ(options.pendingUserTarget, c.user) << c.name;
        EXPECT_EQ(options.pendingGroupTarget, c.group) << c.name;
        EXPECT_EQ(options.sendMessage, c.sendMessage) << c.name;
        EXPECT_TRUE(options.startToken.isEmpty()) << c.name;
    }
}

TEST(StartOptions, ShareFormKeepsKeyOrderAndEmptiesAppNameAndIcon) {
    // Here the data comes as a bare "vk-data=" argument, without the link scheme in front.
    const StartOptions shared = parse(
        {"exe", "-autostart",
         "vk-data=" + schemeData(R"({"action":"vk-share","vk_share_content_type":" 1 ","vk_share_web_title":"T",)"
                                 R"("vk_share_web_url":"https://e.org/x","vk_share_app_name":"N",)"
                                 R"("vk_share_app_icon":"I","vk_share_app_id":"app7"})")});
    EXPECT_TRUE(shared.share);
    // Compared as text because the order of the keys counts, which a comparison of JSON objects
    // would not see. " 1 " is trimmed to "1", the two keys absent from the input appear with empty
    // values, and the name "N" and icon "I" are blanked although they were given.
    EXPECT_EQ(shared.shareData,
              QStringLiteral(R"({"vk_share_content_type":"1","vk_share_web_title":"T","vk_share_web_url":)"
                             R"("https://e.org/x","vk_share_web_des":"","vk_share_web_thumb":"",)"
                             R"("vk_share_app_name":"","vk_share_app_icon":"","vk_share_app_id":"app7"})"));

    // Near misses, each with one thing wrong: no app id, no content type, and an action other than
    // "vk-share". One is enough to drop the whole share.
    for (const char* json : {R"({"action":"vk-share","vk_share_content_type":"1"})",
                             R"({"action":"vk-share","vk_share_app_id":"a"})",
                             R"({"action":"share","vk_share_content_type":"1","vk_share_app_id":"a"})"}) {
        const StartOptions options = parse({"exe", "-autostart", "vk-data=" + schemeData(json)});
        EXPECT_FALSE(options.share) << json;
        EXPECT_TRUE(options.shareData.isEmpty()) << json;
    }
}
