#pragma once

#include <QString>

#include <memory>
#include <optional>

// What the browser controller reads of the signed-in session and its peer
// store. GUI thread.
class BrowserSession {
public:
    struct User {
        QString id;
        QString nickname;
        int gender = 0;  // 0 male, anything else female
        QString departmentGroup;
        QString avatarThumb;
    };

    virtual ~BrowserSession() = default;
    virtual QString currentUsername() = 0;
    // Empty before sign-in.
    virtual QString accessToken() = 0;
    // Sends a channel search; its request id, empty when none was sent. The
    // answer arrives as the session's searchChannelResult.
    virtual QString searchChannel(const QString& channelId) = 0;
    // Whether the channel is in the local peer store.
    virtual bool channelStored(const QString& channelId) = 0;
    virtual std::optional<User> user(const QString& id) = 0;
};

// Over the session manager and the peer store.
std::unique_ptr<BrowserSession> liveBrowserSession();
