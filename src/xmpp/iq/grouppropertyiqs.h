#pragma once

#include "xmpp/iq/xmppiq.h"

class MucRoomSetPropertiesRequest;

namespace Xmpp {

// A change of one group property written by the class itself into a
// MucRoomSetPropertiesRequest; the answer is a MucRoomSetPropertiesResponse.
class GroupPropertyIq : public ProtoBufBaseIQ
{
protected:
    GroupPropertyIq();
};

class GroupEditPhotoIq : public GroupPropertyIq
{
public:
    GroupEditPhotoIq(const QString &group, const QString &avatarUrl);
};

// A switch whose result slot reads back the value that was asked for.
class GroupSwitchIq : public GroupPropertyIq
{
public:
    bool on() const { return m_on; }

protected:
    // setter is the request message's field for the switch.
    using Setter = void (MucRoomSetPropertiesRequest::*)(bool);
    GroupSwitchIq(const QString &group, bool on, Setter setter);

private:
    bool m_on;
};

class GroupRemoteDestroyIq : public GroupSwitchIq
{
public:
    GroupRemoteDestroyIq(const QString &group, bool on);
};

class GroupPublicSwitchIq : public GroupSwitchIq
{
public:
    GroupPublicSwitchIq(const QString &group, bool on);
};

class GroupVelkIdSearchableIq : public GroupSwitchIq
{
public:
    GroupVelkIdSearchableIq(const QString &group, bool on);
};

}  // namespace Xmpp
