// Tips message text over any content, in a group the store holds, one it
// does not hold and a one-to-one chat (picked by the first byte): no crash,
// and the sentence never carries the text-command opener.
#include "store_fixture.h"

#include "lang/textcommand.h"
#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/tipstext.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <cstdint>

namespace {

// A working folder with the databases of u1001 (the session the store
// tests sign in) open, and u2, u3 and their group u2_1 in the store.
bool setUp()
{
    static QTemporaryDir folder;
    static StoreSession session;
    Local::setWorkingDir(folder.path() + QLatin1Char('/'));
    XmppServerInfo::instance()->xmppDomain = QStringLiteral("tarnovelix.test");
    if (!Local::openDb(QStringLiteral("u1001@tarnovelix.test"), QByteArray(32, '\x3c')))
        return false;
    Xmpp::setSessionContext(&session);
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
    for (const char *id : {"u2", "u3"}) {
        Xmpp::User user{QString::fromLatin1(id)};
        user.setNickname(QStringLiteral("nick of ") + QLatin1String(id));
        peers->addUser(user, false);
    }
    Xmpp::Group group(QStringLiteral("u2_1"));
    group.setMembers({QStringLiteral("u1001"), QStringLiteral("u2"), QStringLiteral("u3")});
    group.setMemberNicks({{QStringLiteral("u2"), QStringLiteral("two")}});
    peers->addGroup(group, false);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = setUp();
    if (!ready || size == 0)
        return 0;
    static Xmpp::Message message(QStringLiteral("fuzz-tips"));
    message.persist = false;
    const char *chats[] = {"u2_1", "u9_9", "u2", ""};
    message.setWith(QString::fromLatin1(chats[data[0] % 4]));
    message.setChatType(data[0] % 4 < 2 ? Xmpp::Message::GroupChat : Xmpp::Message::SingleChat);
    message.setContent(QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, int(size - 1)));
    if (Xmpp::tipsMessageText(&message).contains(QChar(TextCommand::kOpen)))
        __builtin_trap();
    return 0;
}
