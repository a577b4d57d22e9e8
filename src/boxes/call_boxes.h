#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class LayeredWidget;

// The call boxes and what the calls folder reports of its calls, filled by
// that folder. Left empty: no call box is open, no conference runs, and no
// call shows. GUI thread.
namespace Boxes {

struct CallBoxes {
    // What a call box is made from.
    struct Call {
        QString callId;
        QString subject;
        // Incoming: the invitation's caller address; outgoing: the own
        // address the call goes out from (the SIP agent's, or the user name
        // for the conference engine).
        QString caller;
        QVariantList callees;
        // Outgoing: each callee as {"name", "nick"}, in JSON.
        QString calleesJson;
        bool video = true;
        bool conference = false;
        // Outgoing: through the conference engine instead of SIP.
        bool viaEngine = false;
        QString text;
    };

    // A SIP call box is open.
    std::function<bool()> callBoxOpen;
    // The conference engine runs a conference.
    std::function<bool()> engineConferenceRunning;
    // The SIP agent's own address; empty without an agent.
    std::function<QString()> sipOwnAddress;
    std::function<LayeredWidget*(const Call& call)> createIncomingCallBox;
    std::function<LayeredWidget*(const Call& call)> createOutgoingCallBox;
};

CallBoxes& callBoxes();

}  // namespace Boxes
