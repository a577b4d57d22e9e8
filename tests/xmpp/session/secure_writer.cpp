/*
 * Builds stanzas as a second account would send them, so that a reader under test has something to
 * receive. The keys have to be exchanged first, since the secure forms are encrypted from the
 * writer's store with the reader's public keys. The text and file methods prepare a message
 * factory and hand it to dumped(), which swaps the global session context to the writer while the
 * message is made and serialized. The older form reuses a normal secure text and replaces its
 * body. A null result means that no stanza could be produced.
 */
#include "secure_writer.h"

#include "xmpp/model/addressing.h"
#include "xmpp/model/message.h"
#include "xmpp/model/messagefactory.h"
#include "xmpp/model/securemetadata.h"
#include "xmpp/codec/e2ecodecs.h"
#include "xmpp/e2e/e2eheadcipher.h"
#include "xmpp/e2e/e2emessagecipher.h"
#include "xmpp/e2e/legacy_message.h"

// The private bundle is filed under the writer's own address, where the encryption calls below
// look it up by that same address.
SecureWriter::SecureWriter(const QString &writer) : name(writer), bundle(generatePrivateKeyBundle(3))
{
    store.setPrivateKeyBundle(Xmpp::e2eAddressOf(name), bundle);
}

void SecureWriter::exchangeKeys(const QString &reader, const PrivateKeyBundle &readerKeys, SMKeysStore &readerStore)
{
    publishKeys(store, Xmpp::e2eAddressOf(reader), readerKeys);
    publishKeys(readerStore, Xmpp::e2eAddressOf(name), bundle);
}

namespace {

// While it lives, the writer is the session the data model sees.
class AsWriter
{
public:
    // The initializer saves the current context before the body replaces it; the destructor puts
    // it back, also on an early return.
    explicit AsWriter(Xmpp::SessionContext *writer) : m_reader(Xmpp::sessionContext()) { Xmpp::setSessionContext(writer); }
    ~AsWriter() { Xmpp::setSessionContext(m_reader); }

private:
    Xmpp::SessionContext *m_reader;
};

}  // namespace

std::unique_ptr<Xmpp::ChatMessage> SecureWriter::dumped(Xmpp::MessageFactory &factory, const QString &to)
{
    std::unique_ptr<Xmpp::ChatMessage> stanza;
    {
        // Declared before message, so it is destroyed after it: the message lives and dies while
        // the writer is the session.
        AsWriter writing(this);
        std::unique_ptr<Xmpp::Message> message(factory.create());
        message->setSecurity(writingSecure);
        stanza = message->dump();
        // The writer's own copy is not the reader's to find in its databases.
        message->removeAllProperties();
    }
    if (stanza)
        stanza->setTo(Xmpp::bareJidOf(to));
    return stanza;
}

std::unique_ptr<Xmpp::ChatMessage> SecureWriter::text(const QString &to, const QString &content, bool secure,
                                                      const QString &roomDomain)
{
    // Has to be set before dumped(), which copies it into the message and exposes it through
    // securityMode(). It keeps this value after the call.
    writingSecure = secure;
    std::unique_ptr<Xmpp::MessageFactory> factory = Xmpp::factoryForType(Xmpp::Message::Text);
    factory->setWith(to);
    factory->setContent(content);
    std::unique_ptr<Xmpp::ChatMessage> stanza = dumped(*factory, to);
    if (stanza && !roomDomain.isEmpty())
        stanza->setTo(to + QLatin1Char('@') + roomDomain);
    return stanza;
}

std::unique_ptr<Xmpp::ChatMessage> SecureWriter::file(const QString &to, bool withDigest)
{
    writingSecure = true;
    E2ERatchetState state;
    if (!e2eNewMessageState(store, Xmpp::e2eAddressOf(name), Xmpp::e2eAddressOf(to), &state))
        return nullptr;
    // Runs before state.toJson() below, so that what the encryption leaves in the state reaches
    // encryptHead.
    if (withDigest && e2eFileEncrypt(store, state, "the file's bytes").isEmpty())
        return nullptr;
    Xmpp::Attachment attachment;
    attachment.key = QStringLiteral("files/report.txt");
    attachment.mimeType = QStringLiteral("text/plain");
    // The length of "the file's bytes", the text encrypted above.
    attachment.size = 16;
    attachment.encryptHead = state.toJson();
    std::unique_ptr<Xmpp::MessageFactory> factory = Xmpp::factoryForType(Xmpp::Message::File);
    factory->setWith(to);
    factory->setAttachment(attachment);
    return dumped(*factory, to);
}

std::unique_ptr<Xmpp::ChatMessage> SecureWriter::olderFormText(const QString &to, const QString &content, int step)
{
    // Supplies the addressing and the other stanza fields; the content is a placeholder that
    // setBody() overwrites.
    std::unique_ptr<Xmpp::ChatMessage> stanza = text(to, QStringLiteral("replaced"), true);
    if (!stanza)
        return nullptr;
    const QString self = Xmpp::e2eAddressOf(name);
    const QString other = Xmpp::e2eAddressOf(to);
    QByteArray content8;
    const E2EMessageHeadRecord head =
        legacyOneToOneMessage(store, bundle.identity, self, other, content.toUtf8(), step, &content8);
    // The head is encrypted separately and then joined with the encrypted content into one body.
    const QByteArray headCipher = e2eMessageHeadEncryption(
        store, self, other,
        Xmpp::buildE2EMessageHead(quint32(head.otkIndex), quint32(head.ratchetCount), head.messageMF,
                                  head.messageSignature, head.messageHMac));
    stanza->setBody(QString::fromLatin1(Xmpp::buildE2EMessage(headCipher, content8)));
    return stanza;
}

// Copies only the public half of each one-time key, under its original index, so a sender's choice
// of index still finds the matching private key.
void publishKeys(SMKeysStore &store, const QString &name, const PrivateKeyBundle &bundle)
{
    QMap<int, QByteArray> oneTime;
    for (auto it = bundle.oneTimeKeys.cbegin(); it != bundle.oneTimeKeys.cend(); ++it)
        oneTime.insert(it.key(), it->publicKey);
    store.setPublicKeyBundle(name, bundle.identity.publicKey,
                             signedPreKeyWireForm(bundle.identity, bundle.signedPreKey.publicKey), oneTime);
}
