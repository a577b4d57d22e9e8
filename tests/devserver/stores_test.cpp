// The object stores as curl reaches them: an object's key belongs to the
// account that first stored it, and an upload with a forged token or file id
// is refused before its body is read, however large it is.

#include "org_rig.h"

#include "protobuf/velkchat.pb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Adds nothing of its own: `server` comes from the base suite, and the tests below share the free
// functions of this namespace.
class Stores : public DemoServerSuite
{
};

// Asks for a token over XMPP as the account signed in on `rig`. The result is empty when the
// answer can't be read as a response, so a caller has to check it before uploading.
QString uploadToken(const DevServer &server, OrgRig &rig, const QString &receiver)
{
    GetUploadTokeRequest request;
    // The policy is JSON put together as text with the bucket as its scope: a bucket named demo
    // gives {"scope":"demo"}.
    request.set_policy(QStringLiteral("{\"scope\":\"%1\"}").arg(server.bucketName()).toStdString());
    request.set_duration(3600);
    request.set_receiver(receiver.toStdString());
    request.set_type(SingleChat);
    request.set_size(1024);
    const QString ns = server.namespaceBase() + QStringLiteral("/protocol/xmpp/iq/uploadtoken");
    GetUploadToketResponse response;
    if (!readResult(rig.waitForIq(rig.sendIq("get", QStringLiteral("<uploadtoken xmlns='%1'><req>%2</req></uploadtoken>")
                                                        .arg(ns, requestText(request)))),
                    &response))
        return QString();
    return QString::fromStdString(response.uploadtoken());
}

// curl's answer: the HTTP status, then the body.
QString curl(const DevServer &server, const QStringList &arguments)
{
    QProcess run;
    run.start(QStringLiteral("curl"), QStringList{"-s", "--max-time", "60", "--cacert",
                                                  server.certificatePath(), "-w", "\n%{http_code}"}
                                          + arguments);
    // The wait outlasts curl's own 60 seconds, so a stalled transfer ends by curl's limit first.
    // The empty string is left for a curl that could not start or did not finish.
    if (!run.waitForFinished(90000))
        return QString();
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    // The -w format puts a newline and the status after the body, so the last newline is the
    // border even when the body has newlines itself: "Ada's picture\n200" becomes "200 Ada's
    // picture".
    const int split = out.lastIndexOf(QLatin1Char('\n'));
    return out.mid(split + 1) + QLatin1Char(' ') + out.left(split);
}

// curl sends the parts in the order given, so the token and the key reach the server ahead of the
// file's content.
QString upload(const DevServer &server, const QString &token, const QString &key, const QString &file)
{
    return curl(server, {"-F", "token=" + token, "-F", "key=" + key, "-F", "file=@" + file,
                 QStringLiteral("https://127.0.0.1:%1/upload").arg(server.bucketPort())});
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    QFile file(dir.filePath(name));
    // Returns the path, or an empty string when the file can't be opened or takes fewer bytes. The
    // file closes on return, which flushes it before curl reads it.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() ? file.fileName() : QString();
}

TEST_F(Stores, AnObjectsKeyIsTheFirstUploadersAgainstAnotherAccountsToken)
{
    OrgRig ada(*server, "u1001", "demo-1001", "store");
    OrgRig bruno(*server, "u1002", "demo-1002", "store");
    ASSERT_TRUE(ada.signedIn() && bruno.signedIn());
    const QString adasToken = uploadToken(*server, ada, "u1002");
    const QString brunosToken = uploadToken(*server, bruno, "u1001");
    // With an empty token the 403 below could come from the token instead of the key's owner.
    ASSERT_FALSE(adasToken.isEmpty() || brunosToken.isEmpty());
    QTemporaryDir dir;
    const QString adas = writeFile(dir, "ada.txt", "Ada's picture");
    const QString brunos = writeFile(dir, "bruno.txt", "Bruno's replacement");
    const QString object = QStringLiteral("https://127.0.0.1:%1/%2/shared-key.png")
                               .arg(server->bucketPort())
                               .arg(server->bucketName());

    EXPECT_TRUE(upload(*server, adasToken, "shared-key.png", adas).startsWith("200 ")) << qPrintable(object);
    EXPECT_TRUE(upload(*server, brunosToken, "shared-key.png", brunos).startsWith("403 "));
    EXPECT_EQ(curl(*server, {object}), QStringLiteral("200 Ada's picture"));
    // The owner stores it again; another account keeps its own keys.
    EXPECT_TRUE(upload(*server, adasToken, "shared-key.png", brunos).startsWith("200 "));
    EXPECT_EQ(curl(*server, {object}), QStringLiteral("200 Bruno's replacement"));
    // The token refused above is accepted for a new key, so the refusal was about the key.
    EXPECT_TRUE(upload(*server, brunosToken, "brunos-key.png", brunos).startsWith("200 "));
}

// The stores' process of the run.
pid_t storesOf(const DevServer &server)
{
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        // The arguments in cmdline each end in a NUL. The literal needs its length of 33, as
        // QByteArray would otherwise stop at the first NUL. The server's folder as last argument
        // tells this run's process from another run's.
        if (cmdline.open(QIODevice::ReadOnly)
            && cmdline.readAll() == QByteArray("/usr/bin/python3\0-m\0tarno.stores\0", 33) + server.folder().toUtf8() + '\0')
            return pid_t(entry.toInt());
    }
    return 0;
}

// A figure of /proc/<pid>/status in kB ("VmRSS", "VmHWM": the most it held).
qint64 memoryKb(pid_t pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The colon keeps a longer field name from matching. "VmRSS:   5120 kB" is cut to "5120
        // kB" and gives 5120; a field that isn't there gives -1.
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

TEST_F(Stores, ALargeUploadWithAForgedTokenOrFileIdIsRefusedWithoutBeingHeld)
{
    const pid_t stores = storesOf(*server);
    ASSERT_GT(stores, 0);
    // The peak the kernel keeps for the process starts again from now.
    QFile clearRefs(QStringLiteral("/proc/%1/clear_refs").arg(stores));
    ASSERT_TRUE(clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1);
    // QFile buffers the write, so the reset reaches the kernel at the latest here, before the
    // baseline is read.
    clearRefs.close();
    const qint64 before = memoryKb(stores, "VmRSS");
    ASSERT_GT(before, 0);
    // A shell command, not the form itself: printf turns the escapes into line ends, and its -- is
    // needed because the text starts with dashes.
    const QString form = QStringLiteral(
        "printf -- '--b\\r\\nContent-Disposition: form-data; name=\"token\"\\r\\n\\r\\nmade-up.0123\\r\\n"
        "--b\\r\\nContent-Disposition: form-data; name=\"key\"\\r\\n\\r\\nbig.bin\\r\\n"
        "--b\\r\\nContent-Disposition: form-data; name=\"file\"; filename=\"big.bin\"\\r\\n\\r\\n'");
    struct Case
    {
        const char *what;
        QString url;
        QString head;
    };
    // The second address takes no form fields, so `true`, which prints nothing, fills the place of
    // the form's head.
    const Case cases[] = {
        {"a forged token", QStringLiteral("https://127.0.0.1:%1/upload").arg(server->bucketPort()), form},
        {"a made-up file id", QStringLiteral("https://127.0.0.1:%1/3,0123456789abcdef01234567").arg(server->chunkPort()),
         QStringLiteral("true")},
    };
    for (const Case &c : cases) {
        // 600 MB streamed from a pipe, so curl holds none of it either.
        QProcess run;
        // -T - streams the pipe, and -X POST replaces the PUT that -T would send. QString's arg()
        // leaves %{http_code} alone, since no digit follows the percent sign.
        run.start(QStringLiteral("bash"),
                  {"-c", QStringLiteral("{ %1; head -c 629145600 /dev/zero; printf -- '\\r\\n--b--\\r\\n'; } | "
                                        "curl -s -o /dev/null -w '%{http_code}' --max-time 120 --cacert %2 -X POST "
                                        "-H 'Content-Type: multipart/form-data; boundary=b' -T - %3")
                             .arg(c.head, server->certificatePath(), c.url)});
        ASSERT_TRUE(run.waitForFinished(150000)) << c.what;
        EXPECT_EQ(QString::fromUtf8(run.readAllStandardOutput()), QStringLiteral("401")) << c.what;
    }
    // The limit is 20 MB in kB. Holding either 600 MB body would raise the peak far beyond it.
    EXPECT_LT(memoryKb(stores, "VmHWM") - before, 20 * 1024);
}

}  // namespace
