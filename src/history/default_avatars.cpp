/*
 * Creates the fallback pictures from built-in resources, each on the first call that needs it, and
 * returns the same pointer from then on. Function-local flags and pointers hold them, so callers
 * share the images and must not delete them.
 */
#include "history/default_avatars.h"

#include "gui/image.h"
#include "xmpp/model/user.h"

#include <mutex>

namespace {

Image* picture(const char* path) {
    return new LocalImage(QString::fromLatin1(path), "PNG");
}

// The flag and the pointer must belong together, one pair per picture. If `make` throws, the flag
// stays unset and the next call tries again.
template <typename Make>
Image* once(std::once_flag& flag, Image*& held, Make make) {
    std::call_once(flag, [&] { held = make(); });
    return held;
}

}  // namespace

Image* defaultUserAvatar(int index) {
    static std::once_flag flag;
    static Image* pictures[2] = {nullptr, nullptr};
    // Both pictures are made on the first call, whichever index it asks for.
    std::call_once(flag, [] {
        pictures[0] = picture(":/ava/art/avatar_male_150.png");
        pictures[1] = picture(":/ava/art/avatar_female_150.png");
    });
    return pictures[index == 1 ? 1 : 0];
}

Image* defaultUserAvatar(const Xmpp::User* user) {
    // A null user gets the male picture.
    return defaultUserAvatar(user && user->gender() == Xmpp::User::Female ? 1 : 0);
}

Image* defaultGroupAvatar() {
    static std::once_flag flag;
    static Image* held = nullptr;
    return once(flag, held, [] { return picture(":/ava/art/avatar_group_150.png"); });
}

Image* defaultChannelAvatar() {
    static std::once_flag flag;
    static Image* held = nullptr;
    return once(flag, held, [] { return picture(":/ava/art/channel_def_avatar.png"); });
}

Image* defaultBotAvatar() {
    static std::once_flag flag;
    static Image* held = nullptr;
    return once(flag, held, [] { return picture(":/ava/art/bot_def_avatar.png"); });
}

Image* defaultCardAvatar() {
    static std::once_flag flag;
    static Image* held = nullptr;
    return once(flag, held, [] { return picture(":/ava/art/usercolor2.png"); });
}
