#include "secure_writer.h"

#include "xmpp/model/addressing.h"
#include "xmpp/model/message.h"
#include "xmpp/model/messagefactory.h"
#include "xmpp/model/securemetadata.h"

SecureWriter::SecureWriter(const QString &writer) : name(writer), bundle(generatePrivateKeyBundle(3))
{
    store.setPrivateKeyBundle(Xmpp::e2eAddressOf(name), bundle);
}

void SecureWriter::exchangeKeys(const QString &reader, const PrivateKeyBundle &readerKeys, SMKeysStore &readerStore)
{
    publishKeys(store, Xmpp::e2eAddressOf(reader), readerKeys);
    publishKeys(readerStore, Xmpp::e2eAddressOf(name), bundle);
}

std::unique_ptr<Xmpp::ChatMessage> SecureWriter::text(const QString &to, const QString &content, bool secure)
{
    Xmpp::SessionContext *reader = Xmpp::sessionContext();
    Xmpp::setSessionContext(this);
    writingSecure = secure;
    std::unique_ptr<Xmpp::MessageFactory> factory = Xmpp::factoryForType(Xmpp::Message::Text);
    factory->setWith(to);
    factory->setContent(content);
    std::unique_ptr<Xmpp::Message> message(factory->create());
    message->setSecurity(secure);
    std::unique_ptr<Xmpp::ChatMessage> stanza = message->dump();
    // The writer's own copy is not the reader's to find in its databases.
    message->removeAllProperties();
    Xmpp::setSessionContext(reader);
    if (stanza)
        stanza->setTo(Xmpp::bareJidOf(to));
    return stanza;
}

void publishKeys(SMKeysStore &store, const QString &name, const PrivateKeyBundle &bundle)
{
    QMap<int, QByteArray> oneTime;
    for (auto it = bundle.oneTimeKeys.cbegin(); it != bundle.oneTimeKeys.cend(); ++it)
        oneTime.insert(it.key(), it->publicKey);
    store.setPublicKeyBundle(name, bundle.identity.publicKey,
                             signedPreKeyWireForm(bundle.identity, bundle.signedPreKey.publicKey), oneTime);
}
