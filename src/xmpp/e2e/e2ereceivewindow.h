#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QMap>
#include <QVector>

// Steps of one message chain: a sender moves on to its next one-time key
// after this many messages, and a receiver never ratchets further.
constexpr int kMaxRatchetCount = 1 << 18;

// Which messages of one received chain have been read, so that a replay is
// refused while messages may still arrive out of order. Every chain has one
// sender (a group's members each write on their own), so the floor trails
// that sender's newest step by kRatchetWindow and no other sender moves it.
// A message is fresh when its (step, key material) was not seen and its
// step lies above the floor. A step takes at most kMaterialsPerStep key
// materials (a file message sent again reuses its step with fresh
// material), so no sender grows the stored window without bound.
class E2EReceiveWindow {
public:
    static constexpr int kRatchetWindow = 2000;
    static constexpr int kMaterialsPerStep = 8;

    bool isFresh(int ratchetCount, const QByteArray &messageMF) const;
    // False when the message was not fresh (nothing changes then).
    bool mark(int ratchetCount, const QByteArray &messageMF);

    friend QDataStream &operator<<(QDataStream &out, const E2EReceiveWindow &window);
    friend QDataStream &operator>>(QDataStream &in, E2EReceiveWindow &window);

private:
    int floor() const { return m_newest - kRatchetWindow; }

    int m_newest = -1;
    QMap<int, QVector<QByteArray>> m_seen;  // step -> key materials read
};
