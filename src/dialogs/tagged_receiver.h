#pragma once

#include "xmpp/store/resulthandlers.h"

#include <utility>

// A background task's receiver that hands its owner the result together
// with the number the owner gave the request, so that the owner can tell
// the answer it waits for from older ones. Dropped once the owner is gone.
template <typename Owner, typename... Args>
class TaggedReceiver : public Xmpp::XmppResultReceiver<Args...> {
public:
    using Member = void (Owner::*)(Args..., int);

    TaggedReceiver(Owner* owner, Member member, int tag) : call_(owner, member), tag_(tag) {}

    bool operator()(Args... args) const override { return call_(std::forward<Args>(args)..., tag_); }

private:
    OwnedMemberCall<Owner, Args..., int> call_;
    int tag_;
};

// Args are given by the caller; the member is not used to deduce them (GCC
// cannot deduce a pack that is followed by another parameter).
template <typename... Args, typename Owner>
Xmpp::XmppReceiverPtr<Args...> taggedReceiver(Owner* owner, typename TaggedReceiver<Owner, Args...>::Member member,
                                              int tag) {
    return Xmpp::XmppReceiverPtr<Args...>(new TaggedReceiver<Owner, Args...>(owner, member, tag));
}
