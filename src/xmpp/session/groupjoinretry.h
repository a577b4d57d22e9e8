#pragma once

#include "kxmpp/kxmppstanza.h"

// When the request that joins every room of the account is sent again after
// a failure: a growing pause, a bounded number of tries, none after a
// refusal that a resend cannot change.
namespace Xmpp {

struct GroupJoinRetry
{
    int firstDelayMs = 5000;
    int longestDelayMs = 5 * 60 * 1000;
    // Resends after the first request.
    int resends = 10;
};

// The pause before resend number n (1 the first): the first delay, doubled
// for each later resend up to the longest; negative once no resend is left.
int groupJoinRetryDelay(const GroupJoinRetry &retry, int resend);

// A refusal the server keeps giving (not allowed, unknown, malformed), as
// opposed to one of a busy or failing server, which may pass.
bool isPermanentRefusal(const KXmppStanza::Error &error);

}  // namespace Xmpp
