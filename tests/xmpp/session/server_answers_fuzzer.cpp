// Whatever the server answers to the public-id setters (the error's JSON),
// the directory pages and searches and the file lists, the result slots take
// it apart without a crash or a leak; every file-list message kept has an id
// and is the store's message of that id.
#include "xmpp/iq/customiqs.h"
#include "xmpp/session/pagemessages.h"
#include "xmpp/session/xmppmanager.h"

#include "answered_iq.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QDomDocument>

#include <cstdint>

namespace {

// A result whose payload element carries the text in "result", or an error
// whose stanza-error text is the text.
void answer(KXmppStanza &iq, bool error, const QString &text)
{
    // The stanza is built as a DOM tree rather than parsed from XML text, so markup characters in
    // the fuzzed text need no escaping and cannot make the stanza ill-formed.
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("iq"));
    element.setAttribute(QStringLiteral("type"), error ? "error" : "result");
    element.setAttribute(QStringLiteral("id"), QStringLiteral("f1"));
    if (error) {
        QDomElement failure = document.createElement(QStringLiteral("error"));
        failure.setAttribute(QStringLiteral("type"), QStringLiteral("cancel"));
        // XMPP puts the error condition and its text in this namespace, so both are created with
        // createElementNS.
        const QString stanzas = QStringLiteral("urn:ietf:params:xml:ns:xmpp-stanzas");
        failure.appendChild(document.createElementNS(stanzas, QStringLiteral("conflict")));
        QDomElement said = document.createElementNS(stanzas, QStringLiteral("text"));
        said.appendChild(document.createTextNode(text));
        failure.appendChild(said);
        element.appendChild(failure);
    } else {
        QDomElement payload = document.createElement(QStringLiteral("answer"));
        QDomElement result = document.createElement(QStringLiteral("result"));
        result.appendChild(document.createTextNode(text));
        payload.appendChild(result);
        element.appendChild(payload);
    }
    iq.parse(element);
}

template <typename Iq>
void answerSlot(Iq &&iq, const char *slot, Xmpp::XmppResult kind, const QString &text)
{
    // Only XmppResultError gets an error stanza; the other kinds get a result stanza. The callers
    // pass temporaries, so the pointer given to the slot is valid only until the call returns.
    answer(iq, kind == Xmpp::XmppResultError, text);
    deliverResult(slot, kind, &iq);
}

void checkFileEntries(const QByteArray &bytes)
{
    google::protobuf::RepeatedPtrField<std::string> texts;
    // "a\n\nb" gives three entries with an empty one in the middle, and empty input gives one
    // empty entry, so empty ids get tried too.
    for (const QByteArray &entry : bytes.split('\n'))
        *texts.Add() = entry.toStdString();
    // The trap stops the run on a null message, an empty id, or a message that is not the very
    // object the store holds under its id. Unlike assert() it also works in builds with NDEBUG.
    for (Xmpp::Message *message : Xmpp::storedPageMessages(texts)) {
        if (!message || message->uniqueId().isEmpty()
            || Xmpp::XmppMessageStorage::instance()->message(message->uniqueId()) != message)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startSessionForFuzzing(argc, argv);
    Xmpp::setSignedInUser(QStringLiteral("u1"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte selects the case, so there must be at least one.
    if (size == 0)
        return 0;
    // The remainder by 3 picks the result kind and the quotient, modulo 4, the group of slots:
    // byte 7 gives kind 1 and case 2, the file lists. Bytes 0 to 11 cover each pairing once, and
    // 12 repeats 0.
    const auto kind = Xmpp::XmppResult(data[0] % 3);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    // Protobuf answers arrive as base64; the error's JSON as it is.
    const QString encoded = QString::fromLatin1(bytes.toBase64());
    // fromUtf8() replaces invalid sequences, so this form can lose bytes, whereas the base64 form
    // carries them unchanged.
    const QString plain = QString::fromUtf8(bytes);
    using Xmpp::PublicPeerQuery;

    switch (data[0] / 3 % 4) {
    case 0:
        // This slot gets the error kind whatever the input says; the group one below follows the
        // fuzzed kind.
        answerSlot(Xmpp::VelkIDSetMessage(), "onSetVelkID", Xmpp::XmppResultError, plain);
        answerSlot(Xmpp::GroupVelkIDSetMessage(), "onSetGroupVelkID", kind, plain);
        break;
    case 1:
        // The same input serves twice here: as the query's text and, in base64, as the server's
        // answer.
        answerSlot(PublicPeerQuery(PublicPeerQuery::PublicUsers, plain), "onPublicUserQueryResult", kind, encoded);
        answerSlot(PublicPeerQuery(PublicPeerQuery::PublicGroups, plain), "onPublicGroupQueryResult", kind, encoded);
        answerSlot(PublicPeerQuery(PublicPeerQuery::PublicUsers, plain), "onPublicUsersSearchResult", kind, encoded);
        answerSlot(PublicPeerQuery(PublicPeerQuery::PublicGroups, plain), "onPublicGroupsSearchResult", kind,
                   encoded);
        break;
    case 2:
        answerSlot(PublicPeerQuery(PublicPeerQuery::SessionFiles, plain), "onQuerySingleSessionFile", kind, encoded);
        answerSlot(Xmpp::CloudFileQuery(QStringLiteral("u1_2"), plain), "onQueryGroupSessionFile", kind, encoded);
        answerSlot(Xmpp::CloudFileQuery(QStringLiteral("u2"), plain), "onQuerySingleFileResult", kind, encoded);
        break;
    default:
        // The entries go in as raw bytes, without the base64 step and without a slot.
        checkFileEntries(bytes);
        break;
    }
    // Messages and peers left from one input would change what the next one meets, and a finding
    // could then not be repeated from its input alone.
    Xmpp::XmppMessageStorage::instance()->clear();
    Xmpp::XmppPeerStorage::instance()->clear();
    return 0;
}
