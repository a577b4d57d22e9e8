/*
 * Answers the browser controller's questions from the live session by passing each call on to the
 * session manager or the peer store; it keeps no state of its own.
 */
#include "webbroswer/browser_session.h"

#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/user.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

namespace {

class LiveSession : public BrowserSession {
public:
    QString currentUsername() override { return Xmpp::XmppManager::currentUsername(); }
    QString accessToken() override { return Xmpp::Session::accessToken(); }
    QString searchChannel(const QString& channelId) override {
        Xmpp::XmppManager* manager = Xmpp::XmppManager::instance();
        // Without a manager no search is sent, and the empty id says so.
        return manager ? manager->searchChannel(channelId) : QString();
    }
    bool channelStored(const QString& channelId) override {
        return Xmpp::XmppPeerStorage::instance()->channel(channelId) != nullptr;
    }
    std::optional<User> user(const QString& id) override {
        const Xmpp::User* found = Xmpp::XmppPeerStorage::instance()->user(id);
        if (!found) {
            return std::nullopt;
        }
        // The fields are filled by position, so their order must follow the struct; the id comes
        // from name().
        return User{found->name(), found->nickname(), int(found->gender()), found->departmentGroup(),
                    found->avatarThumb()};
    }
};

}  // namespace

std::unique_ptr<BrowserSession> liveBrowserSession() {
    return std::make_unique<LiveSession>();
}
