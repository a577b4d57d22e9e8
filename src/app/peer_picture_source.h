#pragma once

namespace Xmpp {
class PeerImageSource;
}

// The pictures of users, groups, channels and bots, from the toolkit's
// image cache: built-in pictures and the blank one are the cache's shared
// images, uploaded avatars cloud images made as the media records make
// theirs. GUI thread.
namespace App {
Xmpp::PeerImageSource& peerPictureSource();
}  // namespace App
