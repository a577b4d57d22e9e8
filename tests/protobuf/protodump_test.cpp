// The protodump program itself, run on captured payloads.
#include "hexbytes.h"
#include "support/test_environment.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int exitCode;
    QString out;
    QString err;
};

// Runs the built program to its end, for at most 20 seconds, and reads both streams as UTF-8. A
// run that does not finish fails the test here, yet a result is still returned, because EXPECT
// does not stop the caller.
ToolRun protodump(const QStringList& arguments)
{
    QProcess process;
    process.start(TestEnvironment::builtProgram(QStringLiteral("protodump")), arguments);
    EXPECT_TRUE(process.waitForFinished(20000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The payload argument as the tool takes it: "08 05" becomes "CAU=".
QString base64Of(const char* hex)
{
    return QString::fromLatin1(hexBytes(hex).toBase64());
}

TEST(Protodump, PrintsNamedAndUnknownFields)
{
    // result {0, "ok"}, a friends part with version 9, and undeclared field 15 = 7
    const ToolRun run = protodump({"AllSyncResponse", base64Of("0A 06 08 00 12 02 6F 6B 2A 02 08 09 78 07")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith("AllSyncResponse: complete\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("description: \"ok\"")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("versioncode: 9")) << run.out.toStdString();
    // An undeclared field has no name to print, so its number stands in: the key 78 is 15 << 3
    // with wire type 0.
    EXPECT_TRUE(run.out.contains("15: 7")) << run.out.toStdString();
}

TEST(Protodump, ShowsWhatWasReadOfABrokenPayload)
{
    // Field 2 announces nine bytes (12 09) and only two follow. The return_code read before the
    // break is still printed, and the exit code stays 0.
    const ToolRun cut = protodump({"OpBaseResult", base64Of("08 05 12 09 6F 6B")});
    EXPECT_EQ(cut.exitCode, 0);
    EXPECT_TRUE(cut.out.contains("malformed")) << cut.out.toStdString();
    EXPECT_TRUE(cut.out.contains("return_code: 5")) << cut.out.toStdString();

    // These bytes are whole; what they lack is a required field, which is reported by name.
    const ToolRun missing = protodump({"OpBaseResult", base64Of("08 05")});
    EXPECT_TRUE(missing.out.contains("missing: description")) << missing.out.toStdString();

    const ToolRun notBase64 = protodump({"OpBaseResult", "!!"});
    EXPECT_TRUE(notBase64.out.contains("not base64")) << notBase64.out.toStdString();
}

TEST(Protodump, HidesSecrets)
{
    // username "u1", sn "s", passcode "hunter2"... and keydata "k3y"
    const ToolRun run = protodump({"OfVskeyDataRequestForCU",
                               base64Of("0A 02 75 31 12 01 73 1A 07 68 75 6E 74 65 72 32 22 03 6B 33 79")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains("username: \"u1\"")) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains("hunter2")) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains("k3y")) << run.out.toStdString();
    // The length stands in for the value: "hunter2" has seven bytes.
    EXPECT_TRUE(run.out.contains("<hidden, 7 bytes>")) << run.out.toStdString();

    const ToolRun key = protodump({"E2EIDKey", base64Of("0A 03 70 75 62 12 06 73 65 63 72 65 74")});
    EXPECT_TRUE(key.out.contains("pub")) << key.out.toStdString();
    EXPECT_FALSE(key.out.contains("secret")) << key.out.toStdString();
}

TEST(Protodump, RefusesUnknownTypesAndBadUsage)
{
    // The empty payload still counts as an argument, so the type name is what fails here. The
    // second call leaves the payload out altogether.
    const ToolRun unknown = protodump({"NoSuchMessage", ""});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains("NoSuchMessage")) << unknown.err.toStdString();
    EXPECT_EQ(protodump({"OpBaseResult"}).exitCode, 2);
}

}  // namespace
