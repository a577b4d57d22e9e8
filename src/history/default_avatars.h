#pragma once

class Image;

namespace Xmpp {
class User;
}

// The pictures of peers and cards without one of their own: process-wide,
// made on first use, never deleted. GUI thread.

// 0 the male picture, 1 the female one; any other index gives the male.
Image* defaultUserAvatar(int index);
// The user's by gender: only a female user gets the female picture.
Image* defaultUserAvatar(const Xmpp::User* user);
Image* defaultGroupAvatar();
Image* defaultChannelAvatar();
Image* defaultBotAvatar();
// Every contact card whose subject the peer store does not hold.
Image* defaultCardAvatar();
