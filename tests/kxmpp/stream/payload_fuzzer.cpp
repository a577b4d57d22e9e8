/*
 * Parses arbitrary bytes as XML and gives the root element to six payload readers in turn, each
 * followed by its own writer. No output is compared, so trouble shows as a crash, a hang or a
 * sanitizer finding.
 */
#include "kxmpp/kxmppdataform.h"
#include "kxmpp/kxmppdiscoveryiq.h"
#include "kxmpp/kxmppentitytimeiq.h"
#include "kxmpp/kxmppmuciqs.h"
#include "kxmpp/kxmpprosteriq.h"

#include <QDomDocument>
#include <QXmlStreamWriter>

#include <cstddef>
#include <cstdint>

namespace {

template <typename T>
void readAndWrite(const QDomElement &element)
{
    T value;
    value.parse(element);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    value.toXml(&writer);
}

}  // namespace

// Every payload reader of the extensions over one arbitrary element, and the
// writers over what they read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QDomDocument document;
    // Input that is not well-formed XML ends here, so the readers see real elements. The true
    // turns on namespace processing.
    if (!document.setContent(QByteArray(reinterpret_cast<const char *>(data), int(size)), true))
        return 0;
    const QDomElement element = document.documentElement();
    readAndWrite<KXmppRosterIq>(element);
    readAndWrite<KXmppDiscoveryIq>(element);
    readAndWrite<KXmppEntityTimeIq>(element);
    readAndWrite<KXmppMucAdminIq>(element);
    readAndWrite<KXmppMucOwnerIq>(element);
    readAndWrite<KXmppDataForm>(element);
    KXmppDiscoveryIq disco;
    disco.parse(element);
    // The result is dropped; the call is made for running the hash over arbitrary contents.
    disco.verificationString();
    return 0;
}
