#pragma once

#include "xmpp/iq/xmppiq.h"

namespace Xmpp {

// Base of the security-key data requests. Their answer's "result" text is
// taken only from a reply of type result: an error reply that happens to
// carry one leaves the request without a result.
class vskeyResultIq : public ProtoBufBaseIQ
{
public:
    using ProtoBufBaseIQ::ProtoBufBaseIQ;
};

}  // namespace Xmpp
