// Feeds arbitrary bytes to everything that reads outside input in the
// stanza layer: the stanza readers (and their writers, on what they read),
// the SASL challenge reader and mechanisms, the date reader and the traffic
// mask.
#include "kxmpp/kxmppbindiq.h"
#include "kxmpp/kxmppiq.h"
#include "kxmpp/kxmppmessage.h"
#include "kxmpp/kxmppnonsaslauthiq.h"
#include "kxmpp/kxmpppresence.h"
#include "kxmpp/kxmppsaslclient.h"
#include "kxmpp/kxmppsasldigestmd5.h"
#include "kxmpp/kxmppsaslelements.h"
#include "kxmpp/kxmppstreamfeatures.h"
#include "kxmpp/kxmpptrafficmask.h"
#include "kxmpp/kxmpputils.h"

#include <QDomDocument>
#include <QXmlStreamWriter>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Malformed stanzas make the readers log warnings. Dropping them keeps the output and the speed of
// a run usable.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// Picks a reader for whatever element arrives. The special IQs are tested before the plain one,
// which would otherwise take them all, and an unknown tag falls through to the auth element so
// that no input goes unread.
std::unique_ptr<KXmppStanza> stanzaFor(const QDomElement &element)
{
    const QString tag = element.tagName();
    if (tag == QLatin1String("message"))
        return std::make_unique<KXmppMessage>();
    if (tag == QLatin1String("presence"))
        return std::make_unique<KXmppPresence>();
    if (tag == QLatin1String("iq")) {
        if (KXmppBindIq::isBindIq(element))
            return std::make_unique<KXmppBindIq>();
        if (KXmppNonSASLAuthIq::isNonSASLAuthIq(element))
            return std::make_unique<KXmppNonSASLAuthIq>();
        return std::make_unique<KXmppIq>();
    }
    if (KXmppStreamFeatures::isStreamFeatures(element))
        return std::make_unique<KXmppStreamFeatures>();
    if (tag == QLatin1String("challenge"))
        return std::make_unique<KXmppSaslChallenge>();
    if (tag == QLatin1String("failure"))
        return std::make_unique<KXmppSaslFailure>();
    return std::make_unique<KXmppSaslAuth>();
}

QString written(const KXmppStanza &stanza)
{
    QString out;
    QXmlStreamWriter writer(&out);
    stanza.toXml(&writer);
    return out;
}

// Nothing is compared: the aim is to run the readers and writers, then read their own output once
// more. Text that is not well-formed XML ends at the first check. Output that does not parse again
// is skipped, not reported.
void readAndWrite(const QString &text)
{
    QDomDocument document;
    // Namespace processing must be on, since several readers choose children by namespace.
    if (!document.setContent(text, true))
        return;
    for (QDomElement element = document.documentElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        std::unique_ptr<KXmppStanza> stanza = stanzaFor(element);
        stanza->parse(element);
        const QString once = written(*stanza);
        QDomDocument again;
        if (again.setContent(once, true)) {
            std::unique_ptr<KXmppStanza> reread = stanzaFor(again.documentElement());
            reread->parse(again.documentElement());
            written(*reread);
        }
        KXmppElement(element).childCount();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A static initialiser runs once per process, so the handler is installed on the first input
    // and not again for later ones.
    static const bool silenced = (qInstallMessageHandler(quiet), true);
    Q_UNUSED(silenced)

    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    // Invalid UTF-8 turns into replacement characters here. The raw bytes therefore reach just the
    // code that takes a byte array, which is the pair reader and the mechanisms.
    const QString text = QString::fromUtf8(bytes);

    readAndWrite(text);
    KXmppTrafficMask::maskedCopy(text, false);
    KXmppTrafficMask::maskedCopy(text, true);
    KXmppTrafficMask::maskedStanzas(text, false, 256);
    KXmppTrafficMask::maskedStanzas(text, true, 256);
    KXmppSaslDigestMd5::serializeMessage(KXmppSaslDigestMd5::parseMessage(bytes));
    KXmppUtils::datetimeFromString(text);
    KXmppUtils::timezoneOffsetFromString(text);

    for (const QString &name : KXmppSaslClient::availableMechanisms()) {
        // New objects for each input keep one run from influencing the next. The empty call passes
        // the opening step, the first use of the bytes acts as the challenge, and the second
        // exercises what follows it.
        std::unique_ptr<KXmppSaslClient> mechanism(KXmppSaslClient::create(name));
        QByteArray response;
        mechanism->respond(QByteArray(), response);
        mechanism->respond(bytes, response);
        mechanism->respond(bytes, response);
    }
    return 0;
}
