/*
 * Exercises message logging from three sides: what KXmppLogger writes to a file or emits as a
 * signal, how KXmppLoggable objects pass messages up their parent chain, and how KXmppTrafficMask
 * empties secrets and payloads out of XMPP text. The file tests choose a logging type and a path,
 * call log and read the result back with lines. Traffic handed to log comes out masked and split
 * into stanzas, and the mask's own tables check the same work directly on strings. One test
 * changes the process-wide TZ variable through a guard object that restores it.
 */
#include "kxmpp/kxmpploggable.h"
#include "kxmpp/kxmpplogger.h"
#include "kxmpp/kxmpptrafficmask.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Empty parts are skipped, so the break that ends the last line does not count as another one and
// the sizes compared below are numbers of written lines. A file that cannot be opened gives an
// empty list, which is why the tests assert the size before they index.
QStringList lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// GoogleTest builds a new fixture for each test, so no test sees another's file, path or limit.
// Members are destroyed in reverse order: the logger goes before the directory that holds its
// file, and that order must hold when members are added.
class LoggerFile : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    KXmppLogger logger;
};

// A path alone switches nothing on: without a logging type the warning neither creates the file
// nor emits the signal.
TEST_F(LoggerFile, NothingWithTheDefaults)
{
    QSignalSpy spy(&logger, &KXmppLogger::message);
    logger.setLogFilePath(path("log.txt"));
    logger.log(KXmppLogger::WarningMessage, QStringLiteral("w"));
    EXPECT_FALSE(QFile::exists(path("log.txt")));
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(LoggerFile, FiltersByEveryBitOfTheType)
{
    logger.setLoggingType(KXmppLogger::FileLogging);
    logger.setLogFilePath(path("log.txt"));
    // Only the warning passes this mask. The other three lines are dropped at once, not held back
    // for the wider mask set further down, so two lines are expected in the end.
    logger.setMessageTypes(KXmppLogger::WarningMessage);
    logger.log(KXmppLogger::DebugMessage, QStringLiteral("debug line"));
    logger.log(KXmppLogger::WarningMessage, QStringLiteral("warning line"));
    logger.log(KXmppLogger::MessageType(3), QStringLiteral("combined line"));
    logger.log(KXmppLogger::NoMessage, QStringLiteral("no-type line"));
    logger.setMessageTypes(KXmppLogger::MessageTypes(3));
    logger.log(KXmppLogger::MessageType(3), QStringLiteral("combined accepted"));

    const QStringList written = lines(path("log.txt"));
    ASSERT_EQ(written.size(), 2);
    EXPECT_TRUE(written.at(0).endsWith(QStringLiteral(" WARNING warning line")));
    // A combined type has no level name, so its place stays empty and two spaces precede the text.
    EXPECT_TRUE(written.at(1).endsWith(QStringLiteral("  combined accepted")));
}

TEST_F(LoggerFile, PathChangeMovesToTheNewFileAndAppends)
{
    // The file holds a line before the logger sees it; finding that line first afterwards proves
    // that the logger appends instead of truncating.
    QFile existing(path("a.txt"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("earlier\n");
    existing.close();

    logger.setLoggingType(KXmppLogger::FileLogging);
    logger.setLogFilePath(path("a.txt"));
    logger.log(KXmppLogger::InformationMessage, QStringLiteral("one"));
    // Setting the path already in use must not start the file over: a.txt ends with three lines,
    // and b.txt receives only what is logged after the switch.
    logger.setLogFilePath(path("a.txt"));
    logger.log(KXmppLogger::InformationMessage, QStringLiteral("two"));
    logger.setLogFilePath(path("b.txt"));
    logger.log(KXmppLogger::DebugMessage, QStringLiteral("three"));

    const QStringList a = lines(path("a.txt"));
    ASSERT_EQ(a.size(), 3);
    EXPECT_EQ(a.at(0), QStringLiteral("earlier"));
    EXPECT_TRUE(a.at(2).endsWith(QStringLiteral(" INFO two")));
    ASSERT_EQ(lines(path("b.txt")).size(), 1);
    EXPECT_TRUE(lines(path("b.txt")).at(0).endsWith(QStringLiteral(" DEBUG three")));
}

TEST_F(LoggerFile, FileThatCannotBeOpenedIsTriedAgain)
{
    logger.setLoggingType(KXmppLogger::FileLogging);
    logger.setLogFilePath(path("DebugLogs/x.txt"));
    logger.log(KXmppLogger::InformationMessage, QStringLiteral("lost"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("DebugLogs")));
    // The first call failed because the directory was missing. This one tries the open again
    // without a new setLogFilePath, but the failed line is gone, not queued: the file holds one
    // line, not two.
    logger.log(KXmppLogger::InformationMessage, QStringLiteral("kept"));
    const QStringList written = lines(path("DebugLogs/x.txt"));
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written.at(0).endsWith(QStringLiteral(" INFO kept")));
}

// The traffic log is one file for the whole run, which lasts weeks: a peer
// that keeps sending must not fill the disk through it.
TEST_F(LoggerFile, FileStopsGrowingAtItsLimitAndSaysSo)
{
    // These 601 bytes are in the file before the logger opens it, and they count towards the
    // limit. Were only the logger's own bytes counted, the file could grow to about 4600 bytes and
    // break the bound of 4200 checked below.
    QFile earlier(path("x.txt"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write(QByteArray(600, 'e') + '\n');
    earlier.close();

    logger.setLoggingType(KXmppLogger::FileLogging);
    logger.setLogFilePath(path("x.txt"));
    logger.setFileLimit(4000);
    const QString stanza = QStringLiteral("<message id=\"%1\" to=\"a@b\"/>");
    // Each stanza has at least 26 characters, so the loop offers more than 260,000 bytes against a
    // limit of 4000.
    for (int i = 0; i < 10000; ++i)
        logger.log(KXmppLogger::ReceivedMessage, stanza.arg(i));
    const qint64 full = QFileInfo(path("x.txt")).size();
    // The extra 200 bytes leave room for the notice that closes the file.
    EXPECT_LE(full, 4000 + 200);
    QStringList written = lines(path("x.txt"));
    ASSERT_GE(written.size(), 3);
    EXPECT_TRUE(written.last().endsWith(QStringLiteral(" WARNING log file full, lines dropped until the next file")));
    // Thousands of lines are dropped, yet the notice appears once; one for each of them would
    // itself go on filling the file.
    EXPECT_EQ(written.filter(QStringLiteral("log file full")).size(), 1);

    // A later start within the hour appends to the same file: what it holds counts.
    logger.reopen();
    // Neither this line nor a second notice may be added, so the size must match to the byte.
    logger.log(KXmppLogger::InformationMessage, QStringLiteral("after the restart"));
    EXPECT_EQ(QFileInfo(path("x.txt")).size(), full);

    // The limit still applies, but the count starts over with the new path, so y.txt takes the
    // line.
    logger.setLogFilePath(path("y.txt"));
    logger.log(KXmppLogger::InformationMessage, QStringLiteral("a new file"));
    written = lines(path("y.txt"));
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written.at(0).endsWith(QStringLiteral(" INFO a new file")));
}

// The process's zone for one test, put back at its end.
class ZoneForTest
{
public:
    // The old value is saved in the initializer, before the body overwrites it. TZ belongs to the
    // whole process, so nothing else should rely on local time while the object lives.
    explicit ZoneForTest(const char *zone)
        : m_saved(qgetenv("TZ"))
    {
        // Changing the variable is not enough by itself: tzset makes the C library read it again,
        // here and when the old value is put back.
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneForTest()
    {
        // A null array means that TZ was not set at all, which differs from set but empty, so the
        // variable is removed instead of being written back as an empty string.
        if (m_saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_saved);
        tzset();
    }

private:
    const QByteArray m_saved;
};

// A zone a quarter hour off any whole hour, so that a head in another zone's
// time or with a field out of place shows.
TEST_F(LoggerFile, LinesBeginWithTheLocalTimeOfTheCall)
{
    // POSIX counts offsets west of Greenwich as positive, so -5:45 lies east: local time is UTC
    // plus 5 hours 45 minutes. The object needs a name, since an unnamed temporary would restore
    // the old zone at the end of this statement.
    const ZoneForTest zone("XST-5:45");
    logger.setLoggingType(KXmppLogger::FileLogging);
    logger.setLogFilePath(path("stamped.txt"));
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    logger.log(KXmppLogger::InformationMessage, QStringLiteral("stamped"));
    logger.log(KXmppLogger::SentMessage, QStringLiteral("<presence/><presence type='unavailable'/>"));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    const QStringList written = lines(path("stamped.txt"));
    // One line comes from the first call and two from the second, whose text holds two presences.
    // Each of those gets a head of its own.
    ASSERT_EQ(written.size(), 3);
    EXPECT_TRUE(written.at(0).endsWith(QStringLiteral(" INFO stamped")));
    EXPECT_TRUE(written.at(2).endsWith(QStringLiteral(" SENT <presence type='unavailable'/>")));
    // The offset is 20,700 seconds, that of the zone above, given outright so that the expected
    // value does not depend on the TZ setting under test. Only the year is used from it, since the
    // lines carry none.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(before, Qt::OffsetFromUTC, (5 * 60 + 45) * 60);
    for (const QString &line : written) {
        // The head is 19 characters long: 5 for month and day, a space, 12 for the time with
        // milliseconds, and a space. The year is put in front to make it a full date, and the
        // pattern's trailing space has to match too.
        QDateTime stamped = QDateTime::fromString(QString::number(local.date().year()) + line.left(19),
                                                  QStringLiteral("yyyyMM-dd hh:mm:ss.zzz "));
        ASSERT_TRUE(stamped.isValid()) << line.toStdString();
        // Parsing yields a local time. This call keeps the clock reading and ties it to the fixed
        // offset, so a head written in another zone falls outside the window between before and
        // after: one in UTC would land 20,700 seconds too early.
        stamped.setOffsetFromUtc((5 * 60 + 45) * 60);
        EXPECT_GE(stamped.toMSecsSinceEpoch(), before) << line.toStdString();
        EXPECT_LE(stamped.toMSecsSinceEpoch(), after) << line.toStdString();
    }
}

TEST_F(LoggerFile, TrafficIsMaskedBeforeItIsWritten)
{
    logger.setLoggingType(KXmppLogger::FileLogging);
    logger.setLogFilePath(path("traffic.txt"));
    const QString auth = QStringLiteral(
        "<response xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>dXNlcm5hbWU9InUiLGFjY2Vzc190b2tlbj1zZWNyZXQ=</response>"
        "<message to='a@b' id='m1'><body>private words</body></message>");
    logger.log(KXmppLogger::SentMessage, auth);
    logger.log(KXmppLogger::ReceivedMessage, QStringLiteral("<iq type='set'><query xmlns='jabber:iq:auth'>"
                                                            "<password>hunter2</password></query></iq>"));
    const QString text = lines(path("traffic.txt")).join(QLatin1Char('\n'));
    EXPECT_FALSE(text.contains(QStringLiteral("dXNlcm5hbWU9")));
    EXPECT_FALSE(text.contains(QStringLiteral("private words")));
    EXPECT_FALSE(text.contains(QStringLiteral("hunter2")));
    // What identifies the traffic must survive: the level, the element name and the stanza id.
    // Dropping whole stanzas would pass the checks above but fail here.
    EXPECT_TRUE(text.contains(QStringLiteral(" SENT <response")));
    EXPECT_TRUE(text.contains(QStringLiteral("id='m1'")));
    // A line for each stanza.
    EXPECT_EQ(lines(path("traffic.txt")).size(), 3);
}

// A peer picks the ids and the texts a server passes on with their line
// breaks (an attribute's "&#10;" is sent on as a bare line break), and the
// server picks its error texts: none of them starts a line that reads as
// one this log wrote.
TEST_F(LoggerFile, LineBreaksAPeerOrTheServerSentStayInsideTheirLine)
{
    logger.setLoggingType(KXmppLogger::FileLogging);
    logger.setLogFilePath(path("forged.txt"));
    // The text copies the form of a genuine head, so a raw line break in front of it would produce
    // a line that looks like the logger's own.
    const QString forged = QStringLiteral("01-01 00:00:00.000 WARNING forged");
    logger.log(KXmppLogger::ReceivedMessage,
               "<message from='p@d/x' id='m1\n" + forged + "' type='chat'><body>hi</body></message>");
    logger.log(KXmppLogger::ReceivedMessage,
               "<presence from='p@d/x'><status>away\r\n" + forged + "</status></presence>");
    logger.log(KXmppLogger::ReceivedMessage,
               "<message from='p@d/x'><received xmlns='urn:xmpp:receipts' id='m2\n" + forged + "'/></message>");
    logger.log(KXmppLogger::WarningMessage, "Ignoring see-other-host 'h\n" + forged + "'");

    const QStringList written = lines(path("forged.txt"));
    // Four calls give four lines; a line break left raw would add another.
    ASSERT_EQ(written.size(), 4) << written.join(QLatin1Char('|')).toStdString();
    for (const QString &line : written) {
        EXPECT_FALSE(line.startsWith(forged)) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1Char('\r'))) << line.toStdString();
    }
    // The break is written as a backslash and the letter n, so it shows inside the id without
    // ending the line.
    EXPECT_TRUE(written.at(0).endsWith(" RECEIVED <message from='p@d/x' id='m1\\n" + forged + "' type='chat'><body/></message>"))
        << written.at(0).toStdString();
    // The first word is the level, the second belongs to the short form of a receipt, which names
    // the receipted id and the peer. The id taken from the nested element is escaped there as
    // well.
    EXPECT_TRUE(written.at(2).endsWith(" RECEIVED received m2\\n" + forged + " from p@d/x")) << written.at(2).toStdString();
}

TEST(KXmppLogger, SignalLoggingCarriesTheBareText)
{
    KXmppLogger logger;
    logger.setLoggingType(KXmppLogger::SignalLogging);
    QSignalSpy spy(&logger, &KXmppLogger::message);
    logger.log(KXmppLogger::InformationMessage, QStringLiteral("hello"));
    // The first index into the spy picks the emission, the second the argument: 0 is the type, 1
    // the text, without the time and level name that begin a line in the file.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<KXmppLogger::MessageType>(), KXmppLogger::InformationMessage);
    EXPECT_EQ(spy.at(0).at(1).toString(), QStringLiteral("hello"));
    // Two calls must return the same object, so that its callers share one logger.
    EXPECT_EQ(KXmppLogger::defaultLogger(), KXmppLogger::defaultLogger());
}

// A loggable that can say something on demand.
class Speaker : public KXmppLoggable
{
public:
    using KXmppLoggable::KXmppLoggable;
};

TEST(KXmppLoggable, RelaysToTheParentUntilReparented)
{
    KXmppLoggable client;
    // The spy watches only the top of the chain, so a count there proves that the message climbed
    // from grandChild through child to client.
    QSignalSpy spy(&client, &KXmppLoggable::logMessage);
    auto *child = new Speaker(&client);
    auto *grandChild = new Speaker(child);
    grandChild->warning(QStringLiteral("from below"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(1).toString(), QStringLiteral("from below"));

    KXmppLoggable other;
    // setParent moves the relay along with the ownership: the old parent hears nothing more and
    // its count stays at 1.
    child->setParent(&other);
    child->info(QStringLiteral("elsewhere"));
    EXPECT_EQ(spy.count(), 1);

    // Back under client, the next message must arrive exactly once and take the count from 1 to 2;
    // a connection left over from the first time would make it 3.
    child->setParent(&client);
    child->debug(QStringLiteral("back"));
    EXPECT_EQ(spy.count(), 2);

    // A plain QObject has no logMessage signal to relay to, so the message goes nowhere. It has to
    // be declared before orphan: orphan is then destroyed first and leaves its parent's child
    // list, otherwise plain would delete an object on the stack.
    QObject plain;
    Speaker orphan(&plain);
    orphan.warning(QStringLiteral("nobody listens"));
}

TEST(KXmppTrafficMask, Table)
{
    struct Case {
        const char *name;
        QString in;
        QString masked;       // payloads off
        QString withPayloads; // payloads on; empty: same as masked
    };
    // Payloads and secrets are separate matters. In the custom iq case, payloads off empties url,
    // token and size; payloads on brings back the url and the 10, but token stays empty. Tags and
    // attribute names remain, and standard children such as show, status and bind keep their
    // values. A property named with privateprop loses its value and type even with payloads on.
    // Chunks may start or end inside a stanza, and text before the first tag is dropped in both
    // modes because it may be the tail of something hidden.
    const Case cases[] = {
        {"sasl text goes, names stay",
         "<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='DRUV-DESKTOP'>c2VjcmV0</auth>",
         "<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='DRUV-DESKTOP'></auth>", {}},
        {"legacy auth secrets",
         "<iq type='set' id='a1'><query xmlns='jabber:iq:auth'><username>u</username><digest>ab12</digest>"
         "<password>pw</password></query></iq>",
         "<iq type='set' id='a1'><query xmlns='jabber:iq:auth'><username>u</username><digest></digest>"
         "<password></password></query></iq>", {}},
        {"message body",
         "<message to='a@b' type='chat'><body>hi &amp; bye</body><request xmlns='urn:xmpp:receipts'/></message>",
         "<message to='a@b' type='chat'><body></body><request xmlns='urn:xmpp:receipts'/></message>",
         "<message to='a@b' type='chat'><body>hi &amp; bye</body><request xmlns='urn:xmpp:receipts'/></message>"},
        {"custom iq payload with a token",
         "<iq type='result' id='q'><upload xmlns='urn:corp:file' url='https://x/y'><token>t0k</token>"
         "<size>10</size></upload></iq>",
         "<iq type='result' id='q'><upload xmlns='urn:corp:file' url=''><token></token><size></size></upload></iq>",
         "<iq type='result' id='q'><upload xmlns='urn:corp:file' url='https://x/y'><token></token><size>10</size>"
         "</upload></iq>"},
        {"standard iq kept",
         "<iq type='result' id='b'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><jid>u@d/r</jid></bind></iq>",
         "<iq type='result' id='b'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><jid>u@d/r</jid></bind></iq>",
         {}},
        {"presence payloads go, its standard children stay, private settings go with payloads too",
         "<presence from='d'><show>away</show><status>lunch</status>"
         "<properties xmlns='http://www.jivesoftware.com/xmlns/xmpp/properties'><property>"
         "<name>presence.privateprop.update.info</name><value type='string'>cGF0dGVybg==</value></property>"
         "<property><name>presence.prop.update.info</name><value type='string'>cHVibGlj</value></property>"
         "</properties><x xmlns='vcard-temp:x:update'><photo>ab</photo></x></presence>",
         "<presence from='d'><show>away</show><status>lunch</status>"
         "<properties xmlns='http://www.jivesoftware.com/xmlns/xmpp/properties'><property>"
         "<name></name><value type=''></value></property>"
         "<property><name></name><value type=''></value></property>"
         "</properties><x xmlns='vcard-temp:x:update'><photo>ab</photo></x></presence>",
         "<presence from='d'><show>away</show><status>lunch</status>"
         "<properties xmlns='http://www.jivesoftware.com/xmlns/xmpp/properties'><property>"
         "<name>presence.privateprop.update.info</name><value type=''></value></property>"
         "<property><name>presence.prop.update.info</name><value type='string'>cHVibGlj</value></property>"
         "</properties><x xmlns='vcard-temp:x:update'><photo>ab</photo></x></presence>"},
        {"private settings named in cdata",
         "<presence><properties xmlns='http://www.jivesoftware.com/xmlns/xmpp/properties'><property>"
         "<name><![CDATA[presence.privateprop.update.info]]></name><value>cGF0dGVybg==</value></property>"
         "</properties></presence>",
         "<presence><properties xmlns='http://www.jivesoftware.com/xmlns/xmpp/properties'><property>"
         "<name></name><value></value></property></properties></presence>",
         "<presence><properties xmlns='http://www.jivesoftware.com/xmlns/xmpp/properties'><property>"
         "<name>presence.privateprop.update.info</name><value></value></property></properties></presence>"},
        {"secret-named attribute anywhere",
         "<presence><x xmlns='http://jabber.org/protocol/muc'><password>room</password></x>"
         "<c access_token='abc' node='n'/></presence>",
         "<presence><x xmlns='http://jabber.org/protocol/muc'><password></password></x>"
         "<c access_token='' node='n'/></presence>", {}},
        {"chunk starting inside a stanza", "ret</body><body>more</body></message>",
         "</body><body></body></message>", {}},
        {"cut-off tag", "<message to='a'><body>x</body><password v='s", "<message to='a'><body></body><password",
         "<message to='a'><body>x</body><password"},
        {"cdata and comments", "<message><body><![CDATA[secret]]></body><!-- note --></message>",
         "<message><body></body></message>", "<message><body>secret</body></message>"},
        {"stream header and keep-alive",
         "<?xml version='1.0'?><stream:stream xmlns='jabber:client' to='d'> <presence/>",
         "<?xml version='1.0'?><stream:stream xmlns='jabber:client' to='d'> <presence/>", {}},
        {"key bundle answer, even with payloads",
         "<iq type='result' id='k'><keysbundlequery xmlns='http://im/protocol/xmpp/iq/keysbundlequery'>"
         "<result>cHJpdmF0ZQ==</result></keysbundlequery></iq>",
         "<iq type='result' id='k'><keysbundlequery xmlns='http://im/protocol/xmpp/iq/keysbundlequery'>"
         "<result></result></keysbundlequery></iq>", {}},
        {"security key data answer, even with payloads",
         "<iq type='result' id='v'><queryvskeydata xmlns='http://im/protocol/xmpp/iq/queryvskeydata'>"
         "<result>ZGlnZXN0</result></queryvskeydata></iq>",
         "<iq type='result' id='v'><queryvskeydata xmlns='http://im/protocol/xmpp/iq/queryvskeydata'>"
         "<result></result></queryvskeydata></iq>", {}},
        {"in-band password change",
         "<iq type='set' id='p'><query xmlns='jabber:iq:register'><username>u1</username>"
         "<password>n3w</password></query></iq>",
         "<iq type='set' id='p'><query xmlns='jabber:iq:register'><username></username>"
         "<password></password></query></iq>",
         "<iq type='set' id='p'><query xmlns='jabber:iq:register'><username>u1</username>"
         "<password></password></query></iq>"},
        {"key data in a chunk that starts after its answer's start",
         "<result>ZGlnZXN0</result></queryvskeydata></iq>", "<result></result></queryvskeydata></iq>", {}},
        {"sasl success in a chunk after the header", "<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>dj1h</success>",
         "<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'></success>", {}},
    };
    // Each case runs without and with payloads. Comparing as std::string lets GoogleTest print a
    // mismatch as readable text.
    for (const Case &c : cases) {
        EXPECT_EQ(KXmppTrafficMask::maskedCopy(c.in, false).toStdString(), c.masked.toStdString()) << c.name;
        EXPECT_EQ(KXmppTrafficMask::maskedCopy(c.in, true).toStdString(),
                  (c.withPayloads.isEmpty() ? c.masked : c.withPayloads).toStdString())
            << c.name;
    }
}

// The log's lines: one per stanza, white space between them dropped, long
// kept values cut with their length noted, of a dropped payload only its
// outermost element's name and namespace; secrets as in the masked copy.
TEST(KXmppTrafficMask, StanzasForTheLogsLines)
{
    // 600 characters exceed the cap of 256 passed in the loop, so a kept value becomes its first
    // 256 characters plus a 14-character note of the full length, 270 in all.
    const QString base64 = QString(600, QLatin1Char('Q'));
    // Unlike in the masked copy, an emptied element is one self-closing tag, and a dropped payload
    // loses its other attributes with its children: upload keeps xmlns but not url. The properties
    // namespace is shortened to its last part, while urn:corp:file stays whole. A long secret
    // leaves no length note, and white space alone gives an empty list.
    const struct {
        const char *name;
        QString in;
        bool payloads;
        QStringList pieces;
    } cases[] = {
        {"two stanzas and a keep-alive", "<presence/> <message id='m'><body>hi</body></message>\n", false,
         {"<presence/>", "<message id='m'><body/></message>"}},
        {"header, then a stanza cut off", "<?xml version='1.0'?><stream:stream to='d'><iq id='1'><query", false,
         {"<?xml version='1.0'?><stream:stream to='d'>", "<iq id='1'><query"}},
        {"the rest of a stanza begun in the last chunk", "ret</body></message><presence/>", true,
         {"</body></message>", "<presence/>"}},
        {"a long payload with payloads on", "<iq id='q'><x xmlns='urn:corp:x'>" + base64 + "</x></iq>", true,
         {"<iq id='q'><x xmlns='urn:corp:x'>" + base64.left(256) + "...(600 chars)</x></iq>"}},
        {"a long attribute value", "<message id='" + base64 + "'/>", false,
         {"<message id='" + base64.left(256) + "...(600 chars)'/>"}},
        {"a long payload with payloads off", "<iq id='q'><x xmlns='urn:corp:x'>" + base64 + "</x></iq>", false,
         {"<iq id='q'><x xmlns='urn:corp:x'/></iq>"}},
        {"properties with payloads off",
         "<message to='a@b'><properties xmlns='http://www.jivesoftware.com/xmlns/xmpp/properties'><property>"
         "<name>n</name><value type='string'>v</value></property></properties></message>",
         false, {"<message to='a@b'><properties xmlns='../properties'/></message>"}},
        {"dropped values leave their attributes out",
         "<iq type='result' id='q'><upload xmlns='urn:corp:file' url='https://x/y'><token>t</token></upload></iq>",
         false, {"<iq type='result' id='q'><upload xmlns='urn:corp:file'/></iq>"}},
        {"a long secret stays out",
         "<iq id='k'><query xmlns='jabber:iq:auth'><password>" + base64 + "</password></query></iq>", true,
         {"<iq id='k'><query xmlns='jabber:iq:auth'><password/></query></iq>"}},
        {"only white space", " \n ", false, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KXmppTrafficMask::maskedStanzas(c.in, c.payloads, 256), c.pieces) << c.name;
}

// The stanzas that travel for every message of a burst: a receipt is its
// receipted id and its peer, the server's copy of an own stanza its id;
// the language and the stream's own namespace are left out. Errors, stanzas
// the chunk did not see end and an own presence keep their form.
TEST(KXmppTrafficMask, ReceiptsAndOwnCopiesTakeAShortLine)
{
    const QString receipts = QStringLiteral("http://corp.example/protocol/xmpp/extend/server-receipts");
    // The short forms need a complete message that is not an error. A receipt also needs an id to
    // be named by; its peer is taken from the from attribute even when to is present, as in the
    // second case, and from to when that stands alone. Equal from and to mark a copy of an own
    // message. A shortened receipt keeps its place between its neighbours.
    const struct {
        const char *name;
        QString in;
        QStringList pieces;
    } cases[] = {
        {"a server receipt sent", "<message id=\"r-1\" to=\"receipts.d\"><received xmlns=\"" + receipts + "\" id=\"m7\"/></message>",
         {"received m7 to receipts.d"}},
        {"a server receipt received",
         "<message xml:lang='en' from='receipts.d' to='u@d/r' id='org-1'><received xmlns='" + receipts
             + "' id='m8' timestamp='17'/></message>",
         {"received m8 from receipts.d"}},
        {"a peer's delivery receipt", "<message from='p@d/x' id='a'><received xmlns='urn:xmpp:receipts' id='m9'/></message>",
         {"received m9 from p@d/x"}},
        {"the server's copy of an own message",
         "<message id='own-1' xml:lang='en' to='u@d/r' type='chat' from='u@d/r'><body xmlns='jabber:client'>hi</body>"
         "<properties xmlns='http://www.jivesoftware.com/xmlns/xmpp/properties'/></message>",
         {"copy of own own-1"}},
        {"a peer's message", "<message id='m' xml:lang='en' from='p@d/x' to='u@d/r' type='chat'><body xmlns='jabber:client'>hi</body></message>",
         {"<message id='m' from='p@d/x' to='u@d/r' type='chat'><body/></message>"}},
        {"a receipt that is an error",
         "<message type='error' from='receipts.d' id='e'><received xmlns='urn:xmpp:receipts' id='m'/></message>",
         {"<message type='error' from='receipts.d' id='e'><received xmlns='urn:xmpp:receipts' id='m'/></message>"}},
        {"a receipt with no id", "<message from='p@d/x'><received xmlns='urn:xmpp:receipts'/></message>",
         {"<message from='p@d/x'><received xmlns='urn:xmpp:receipts'/></message>"}},
        {"a receipt the chunk did not see end", "<message id='a' to='s'><received xmlns='urn:xmpp:receipts' id='m'/>",
         {"<message id='a' to='s'><received xmlns='urn:xmpp:receipts' id='m'/>"}},
        {"an own presence", "<presence from='u@d/r' to='u@d/r'/>", {"<presence from='u@d/r' to='u@d/r'/>"}},
        {"a receipt among other stanzas",
         "<presence/><message from='p@d/x'><received xmlns='urn:xmpp:receipts' id='m1'/></message><iq id='1'/>",
         {"<presence/>", "received m1 from p@d/x", "<iq id='1'/>"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KXmppTrafficMask::maskedStanzas(c.in, false, 256), c.pieces) << c.name;
}

} // namespace
