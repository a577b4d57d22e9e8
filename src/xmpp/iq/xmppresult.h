#pragma once

namespace Xmpp {

// The outcome a request's receiver is given.
enum XmppResult : int {
    // The answer arrived (a reply of type "result").
    XmppResultSuccess = 0,
    // The answer is an IQ error, or the request could not be written at all.
    XmppResultError = 1,
    // No answer before the last retry's time-out ran out.
    XmppResultTimeout = 2,
};

}  // namespace Xmpp
