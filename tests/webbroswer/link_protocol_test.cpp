/*
 * Checks the wire format between the messenger and its browser program, from bytes up to the
 * listening socket. Text travels as kind:name:value records ended by a semicolon, with the value
 * in base64. The first tests write and parse single records, the next ones cut streams into reads
 * and compare the reader's slices with the joined bytes, and the last ones derive a socket name,
 * then a path, then listen there. The helpers below join slices back into plain arrays, because
 * the expected values are written that way.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/runtime_folder.h"
#include "webbroswer/link/link_names.h"
#include "webbroswer/link/link_records.h"
#include "webbroswer/link/link_socket.h"

using namespace BrowserLink;

namespace {

QList<QByteArray> joined(const QList<RecordText>& records) {
    QList<QByteArray> arrays;
    for (const RecordText& record : records) {
        arrays.append(record.join());
    }
    return arrays;
}

// The reader is passed by reference because it holds the unfinished tail between reads, and the
// caller looks at that tail afterwards.
QList<QByteArray> feedAll(RecordReader& reader, const QList<QByteArray>& reads) {
    QList<QByteArray> records;
    for (const QByteArray& read : reads) {
        records += joined(reader.feed(read));
    }
    return records;
}

// The one record that the reads make, as the reader hands it out.
RecordText readOne(const QList<QByteArray>& reads) {
    RecordReader reader;
    QList<RecordText> records;
    for (const QByteArray& read : reads) {
        records += reader.feed(read);
    }
    // A fatal ASSERT cannot be used in a function that returns a value, so the count is only
    // recorded here. With no record at all, value(0) then returns a default one instead of reading
    // out of range.
    EXPECT_EQ(records.size(), 1);
    return records.value(0);
}

}  // namespace

// The second colon is written even when the value is empty, as in "event:active:;". Base64
// contains neither a colon nor a semicolon, so no payload can break the framing.
TEST(BrowserLinkProtocol, WritersAlwaysWriteThreeFields) {
    EXPECT_EQ(encodeRecord(Kind::Event, Event::Active, QByteArray()), QByteArray("event:active:;"));
    EXPECT_EQ(encodeTextRecord(Kind::Feedback, Feedback::GotoChannel, QStringLiteral("abc")),
              QByteArray("feedback:gotoChannel:YWJj;"));
    EXPECT_EQ(encodeTextRecord(Kind::Config, Config::Title, QString::fromUtf8("f\xc3\xbc")),
              QByteArray("config:title:ZsO8;"));
    EXPECT_EQ(encodeRecord(Kind::WebFile, WebFile::GetFileListRes, "foobar"),
              QByteArray("webfile:getFileListRes:Zm9vYmFy;"));
}

TEST(BrowserLinkProtocol, RecordFields) {
    // fieldCount is the one thing that tells "event:active" (2) from "event:active:" (3), as both
    // give an empty value. Empty text still counts as one field, and "::" as three empty ones.
    struct Case {
        QByteArray text;
        int fields;
        QByteArray kind, name, value;
    } cases[] = {
        {"", 1, "", "", ""},
        {"config", 1, "config", "", ""},
        {"event:active", 2, "event", "active", ""},
        {"config:accessToken:", 3, "config", "accessToken", ""},
        {"iq:currentuserinfo:cjE=", 3, "iq", "currentuserinfo", "cjE="},
        // A fourth field is ignored.
        {"feedback:refresh:YQ==:extra:more", 3, "feedback", "refresh", "YQ=="},
        {"::", 3, "", "", ""},
    };
    for (const Case& c : cases) {
        const Record record = parseRecord(c.text);
        EXPECT_EQ(record.fieldCount, c.fields) << c.text.constData();
        EXPECT_EQ(record.kind, c.kind) << c.text.constData();
        EXPECT_EQ(record.name, c.name) << c.text.constData();
        EXPECT_EQ(record.value.join(), c.value) << c.text.constData();
    }
}

TEST(BrowserLinkProtocol, LenientBase64AndTextPayloads) {
    Record record;
    // Characters outside the base64 alphabet are skipped: what remains is "YWJj", which decodes to
    // "abc".
    record.value = QByteArray("Y W*J\nj");
    EXPECT_EQ(record.payload(), QByteArray("abc"));
    record.value = QByteArray();
    EXPECT_TRUE(record.payload().isEmpty());
    // The text ends at the first NUL of the payload.
    record.value = QByteArray("ab\0cd", 5).toBase64();
    // The payload has five bytes, but the text stops after the two before the NUL.
    EXPECT_EQ(record.payloadText(), QStringLiteral("ab"));
    record.value = QByteArray("10,10,540,850,0").toBase64();
    EXPECT_EQ(record.payloadText(), QStringLiteral("10,10,540,850,0"));
}

// A value that came in several reads is decoded slice by slice with the
// bits carried over: the same bytes as the toolkit's lenient decoding of the
// joined value, wherever the reads were cut, and the fourth field is never
// read.
TEST(BrowserLinkProtocol, PayloadAcrossReadsIsTheToolkitsLenientDecoding) {
    // The values cover missing padding, padding in the middle, a lone character that yields no
    // byte, bytes above 127 and a run of 70 characters. None holds a semicolon or a raw NUL, so
    // the reads always make exactly one record.
    const QByteArray values[] = {
        "Zm9vYmFy", "Zm9vYmE=", "Zm9vYg==", "Zm9v=YmFy", "Y W*J\nj", "QQ", "QUI", "A", "====",
        "\x80\xffQUJD\x7f", "QUJD:RUZH", QByteArray("QU\0JD", 5).toBase64() + "!\t" + QByteArray(70, 'z'),
    };
    for (const QByteArray& value : values) {
        // A colon inside the value starts a fourth field, so for "QUJD:RUZH" only "QUJD" counts
        // and the result is "ABC".
        const int fourth = value.indexOf(':');
        const QByteArray expected = QByteArray::fromBase64(fourth < 0 ? value : value.left(fourth));
        const QByteArray text = "webfile:getFileListRes:" + value;
        // Each pair i <= j cuts the value into three reads, with an empty middle one when i equals
        // j. For "QQ" cut at 1, the first Q gives six bits that must be carried into the next
        // slice before the byte "A" is complete.
        for (int i = 0; i <= value.size(); ++i) {
            for (int j = i; j <= value.size(); ++j) {
                // Length of the "webfile:getFileListRes:" prefix, so the cuts fall in the value
                // and never in the kind or name.
                const int at = text.size() - value.size();
                const Record record =
                    parseRecord(readOne({text.left(at + i), text.mid(at + i, j - i), text.mid(at + j) + ";"}));
                // The reader and the temporary reads are gone by now, so this also needs the
                // slices to keep their bytes alive by themselves.
                ASSERT_EQ(record.payload(), expected) << value.constData() << " cut at " << i << ", " << j;
            }
        }
    }
}

// The browser program trims each record: white space across reads, inside
// and at both ends, as the toolkit trims the joined bytes.
TEST(BrowserLinkProtocol, TrimmingAcrossReads) {
    // The second case is white space only and trims to nothing across three slices. In the third,
    // the space inside "a b" stays while the blanks in the later reads go.
    const QList<QList<QByteArray>> cases = {
        {" \t", "\r\n event:active", ":; "}, {"  ", " ", " ;"}, {"a b", " ", "\n;"}, {";"}, {"\va\f;"},
    };
    for (const QList<QByteArray>& reads : cases) {
        const RecordText record = readOne(reads);
        EXPECT_EQ(record.trimmed().join(), record.join().trimmed()) << reads.join('|').constData();
    }
}

TEST(BrowserLinkProtocol, Flags) {
    EXPECT_EQ(flagText(true), QByteArray("true"));
    EXPECT_EQ(flagText(false), QByteArray("false"));
    // Case and surrounding blanks do not matter, but the word must match whole: "1", empty text
    // and "truee" all read as false.
    EXPECT_TRUE(readFlag(QStringLiteral(" TRUE ")));
    EXPECT_TRUE(readFlag(QStringLiteral("True")));
    EXPECT_FALSE(readFlag(QStringLiteral("1")));
    EXPECT_FALSE(readFlag(QStringLiteral("")));
    EXPECT_FALSE(readFlag(QStringLiteral("truee")));
}

TEST(BrowserLinkProtocol, ReaderCutsReadsIntoRecords) {
    // A NUL ends only the read it is in, not the stream. In the sixth case "d:e" is kept as the
    // tail, ":f;g;" is dropped, and the next read "h;" completes the record as "d:eh". The
    // explicit lengths are needed because a plain literal would end at the NUL.
    struct Case {
        const char* what;
        QList<QByteArray> reads;
        QList<QByteArray> records;
        QByteArray pending;
    } cases[] = {
        {"two records in one read", {"a:b:c;d:e:f;"}, {"a:b:c", "d:e:f"}, ""},
        {"a read ending inside a record", {"a:b:c;d:e", ":f;"}, {"a:b:c", "d:e:f"}, ""},
        {"no ; at all is only kept", {"config:tit", "le:YWJj", ""}, {}, "config:title:YWJj"},
        {"the ; alone completes it once", {"feedback:refresh:", ";"}, {"feedback:refresh:"}, ""},
        {"empty parts are kept", {";;a;"}, {"", "", "a"}, ""},
        {"text after a NUL in one read is lost",
         {QByteArray("a:b:c;d:e\0:f;g;", 15), "h;"},
         {"a:b:c", "d:eh"},
         ""},
        {"a NUL before any ; drops the read's rest", {"x", QByteArray("y\0;z;", 5), ";"}, {"xy"}, ""},
        {"the tail waits", {"a;b"}, {"a"}, "b"},
    };
    for (const Case& c : cases) {
        RecordReader reader;
        EXPECT_EQ(feedAll(reader, c.reads), c.records) << c.what;
        EXPECT_EQ(reader.pending(), c.pending) << c.what;
    }
}

// The unfinished tail is kept by reference to the reads; a read that only
// points into its owner's buffer is copied, as the owner reuses the buffer.
TEST(BrowserLinkProtocol, ReaderKeepsTheTailOfAReusedBuffer) {
    RecordReader reader;
    char buffer[8];
    std::memcpy(buffer, "a:b:cd", 6);
    // fromRawData does not copy, so overwriting the buffer below would change the tail if the
    // reader had merely kept the array.
    EXPECT_TRUE(reader.feed(QByteArray::fromRawData(buffer, 6)).isEmpty());
    std::memcpy(buffer, "xxxxxx", 6);
    QByteArray owned("ef");
    EXPECT_TRUE(reader.feed(owned).isEmpty());
    // This array owns its bytes. Writing to it detaches it from any shared copy, so the reader
    // still has "ef": six bytes plus two make the pending size of 8.
    owned[0] = 'y';
    EXPECT_EQ(reader.pendingSize(), 8);
    EXPECT_EQ(joined(reader.feed("g;")), QList<QByteArray>{"a:b:cdefg"});
    EXPECT_EQ(reader.pendingSize(), 0);
    // Records handed out are slices of the reads too: the same holds for them.
    std::memcpy(buffer, "k:n:v;w", 7);
    const QList<RecordText> records = reader.feed(QByteArray::fromRawData(buffer, 7));
    std::memcpy(buffer, "xxxxxxx", 7);
    EXPECT_EQ(joined(records), QList<QByteArray>{"k:n:v"});
    EXPECT_EQ(reader.pending(), QByteArray("w"));
}

TEST(BrowserLinkProtocol, ReaderGivesTheSameRecordsInAnyChunking) {
    QByteArray stream;
    QList<QByteArray> expected;
    QList<QByteArray> payloads;
    for (int i = 0; i < 40; ++i) {
        // Payload i has 7 * i + 1 bytes, so all three base64 padding lengths occur. The last byte
        // runs through values above 127 and, for i = 0, is a NUL inside the payload, which base64
        // hides from the reader's NUL rule.
        payloads.append(QByteArray(i * 7, char('a' + i % 26)) + char(i * 37));
        const QByteArray record = encodeRecord(Kind::Config, Config::Title, payloads.last());
        stream += record;
        // Records come out of the reader without their closing semicolon.
        expected.append(record.left(record.size() - 1));
    }
    // One byte per read splits every field and every base64 group. The stream is longer than 4096
    // bytes, so that size still cuts it, and the last size delivers everything in one read.
    for (int chunk : {1, 2, 3, 7, 64, 4096, stream.size()}) {
        RecordReader reader;
        QList<RecordText> records;
        for (int at = 0; at < stream.size(); at += chunk) {
            records += reader.feed(stream.mid(at, chunk));
        }
        EXPECT_EQ(joined(records), expected) << chunk;
        EXPECT_TRUE(reader.pending().isEmpty());
        QList<QByteArray> decoded;
        for (const RecordText& text : records) {
            const Record record = parseRecord(text);
            EXPECT_EQ(record.kind + ':' + record.name, QByteArray("config:title")) << chunk;
            decoded.append(record.payload());
        }
        EXPECT_EQ(decoded, payloads) << chunk;
    }
}

TEST(BrowserLinkProtocol, SocketNameOfAFixedFolderAndIdentifier) {
    // 36 characters of a UUID plus its two braces.
    EXPECT_EQ(installationGuid().size(), 38);
    EXPECT_EQ(linkSocketName(QStringLiteral("/opt/tarnovelix/webview")),
              QStringLiteral("Global\\4f40667a1c0378652feeb1409f538651-ChannelWebBroswerProcess-"
                             "{6F2A41C7-93B0-4E5D-8C1A-7D3E2B9F0A64}"));
    // An identifier given as second argument takes the place of the braced one at the end of the
    // name.
    EXPECT_EQ(linkSocketName(QStringLiteral("/opt/tarnovelix/webview"), QStringLiteral("{abc}")).right(6),
              QStringLiteral("-{abc}"));
}

TEST(BrowserLinkProtocol, SocketPathIsShortAndInThePrivateRuntimeFolder) {
    RuntimeFolder runtime;
    const QString name = linkSocketName(QStringLiteral("/opt/tarnovelix/webview"));
    const QString path = linkSocketPath(name);
    EXPECT_EQ(path, runtime.dir.path() + QStringLiteral("/tnx-609e0a1e886be80bea82e0215b7b9cfa.sock"));
    // Strictly less, because sun_path also has to hold the terminating NUL.
    EXPECT_LT(QFile::encodeName(path).size(), int(sizeof(sockaddr_un::sun_path)));

    // A runtime folder others may enter, or a link in place of it, is not
    // used (the toolkit falls back to a private folder of its own).
    QFile::setPermissions(runtime.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup);
    // The same name now gives another path, so the folder has to be checked on each call and not
    // remembered from the first.
    EXPECT_FALSE(linkSocketPath(name).startsWith(runtime.dir.path() + QLatin1Char('/')));
    // Private again, so that in the next step the symbolic link is the only reason left to refuse
    // the folder.
    QFile::setPermissions(runtime.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString link = runtime.dir.path() + QStringLiteral("-link");
    ASSERT_TRUE(QFile::link(runtime.dir.path(), link));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(link));
    EXPECT_FALSE(linkSocketPath(name).startsWith(link));
    // The link lies beside the temporary folder, not in it, so removing the folder would leave it
    // behind.
    QFile::remove(link);
}

TEST(BrowserLinkProtocol, ListeningReplacesAStaleSocketAndSeesItsPeer) {
    RuntimeFolder runtime;
    const QString path = linkSocketPath(linkSocketName(QStringLiteral("/opt/tarnovelix/webview")));
    ASSERT_FALSE(path.isEmpty());

    // A socket file bound by a process that went away without removing it.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zeroed first, so the path copied without its terminator still ends in a NUL.
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(stale);
    // Closing a bound socket does not remove its file. An ordinary bind to this path would now
    // fail as already in use, so listenAt has to clear the file first.
    ASSERT_TRUE(QFile::exists(path));

    QLocalServer server;
    ASSERT_TRUE(listenAt(server, path)) << server.errorString().toStdString();
    QLocalSocket client;
    client.connectToServer(path);
    ASSERT_TRUE(client.waitForConnected(5000));
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QLocalSocket* accepted = server.nextPendingConnection();
    ASSERT_NE(accepted, nullptr);
    // Both ends belong to this test process, so the peer's process and user must be our own.
    const PeerCredentials peer = peerCredentials(accepted->socketDescriptor());
    EXPECT_TRUE(peer.known);
    EXPECT_EQ(peer.processId, qint64(::getpid()));
    EXPECT_EQ(peer.userId, currentUserId());
    // An invalid descriptor gives credentials marked as not known, so known has to be tested
    // before the other fields are used.
    EXPECT_FALSE(peerCredentials(-1).known);

    QLocalServer none;
    // An empty path is refused with false instead of being listened on.
    EXPECT_FALSE(listenAt(none, QString()));
}
