#pragma once

#include "xmpp/model/ctrlmessage.h"

namespace Xmpp {

// The control stanzas of calls and conferences, carrying the call's data as
// a JSON body. Incoming ones are accepted only when the user their caller
// stands for is their sender (or the signed-in account's other device).
class VoipCtrlMessage : public CtrlMessage
{
public:
    // The user a caller stands for. A caller is a user name, or on the SIP
    // path the caller's SIP account ("Name" <sip:1001@host:port>), whose
    // user part drops the leading "u": the text before the first "@", of it
    // the text after the last ":", with "u" in front when it has none.
    static QString callerUserId(const QString &caller);

    QString callId() const { return m_callId; }
    QString caller() const { return m_caller; }
    QStringList callees() const { return m_callees; }

protected:
    // Outgoing to peer: addressed to its bare JID, timestamp only.
    VoipCtrlMessage(const QString &kind, const QString &peer, const QString &callId,
                    const QString &caller, const QStringList &callees);
    // Reads callId, caller and callees; the peer is the conversation named.
    explicit VoipCtrlMessage(const QSharedPointer<ChatMessage> &received);
    // The members every call body has.
    QJsonObject bodyMembers() const;

    QString m_callId;
    QString m_caller;
    QStringList m_callees;
};

class VoipCallMessage : public VoipCtrlMessage
{
public:
    VoipCallMessage(const QString &peer, const QString &callId, const QString &subject,
                    const QString &caller, const QStringList &callees, bool video, bool conference);
    explicit VoipCallMessage(const QSharedPointer<ChatMessage> &received);

    QString subject() const { return m_subject; }
    bool isConference() const { return m_conference; }
    bool isVideo() const { return m_video; }

private:
    QString m_subject;
    bool m_conference = false;
    bool m_video = false;
};

class VoipKickMessage : public VoipCtrlMessage
{
public:
    VoipKickMessage(const QString &peer, const QString &callId, const QString &caller,
                    const QStringList &callees);
    explicit VoipKickMessage(const QSharedPointer<ChatMessage> &received)
        : VoipCtrlMessage(received) {}
};

// Audio or video output switched for the callees.
class VoipOutputCtrlMessage : public VoipCtrlMessage
{
public:
    bool outputSwitch() const { return m_outputSwitch; }

protected:
    VoipOutputCtrlMessage(const QString &kind, const QString &peer, const QString &callId,
                          const QString &caller, const QStringList &callees, bool outputSwitch);
    explicit VoipOutputCtrlMessage(const QSharedPointer<ChatMessage> &received);

private:
    bool m_outputSwitch = false;
};

class VoipAudioCtrlMessage : public VoipOutputCtrlMessage
{
public:
    VoipAudioCtrlMessage(const QString &peer, const QString &callId, const QString &caller,
                         const QStringList &callees, bool outputSwitch)
        : VoipOutputCtrlMessage(QStringLiteral("voip_audio_control"), peer, callId, caller,
                                callees, outputSwitch) {}
    explicit VoipAudioCtrlMessage(const QSharedPointer<ChatMessage> &received)
        : VoipOutputCtrlMessage(received) {}
};

class VoipVideoCtrlMessage : public VoipOutputCtrlMessage
{
public:
    VoipVideoCtrlMessage(const QString &peer, const QString &callId, const QString &caller,
                         const QStringList &callees, bool outputSwitch)
        : VoipOutputCtrlMessage(QStringLiteral("voip_video_control"), peer, callId, caller,
                                callees, outputSwitch) {}
    explicit VoipVideoCtrlMessage(const QSharedPointer<ChatMessage> &received)
        : VoipOutputCtrlMessage(received) {}
};

}  // namespace Xmpp
