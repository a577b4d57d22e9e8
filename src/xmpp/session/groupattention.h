#pragma once

#include "xmpp/velkmanager/grouptopmanager.h"

namespace Xmpp {

// How the pinned-message manager asks the session for a group's pages; the
// session installs it when it is made.
GroupTopRequests &sessionPinnedPageRequests();

}  // namespace Xmpp
