#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QMap>
#include <QVector>

// Steps of one message chain: a sender moves on to its next one-time key
// after this many messages, and a receiver never ratchets further.
constexpr int kMaxRatchetCount = 1 << 18;

// Which messages of one received chain have been read, so that a replay is
// refused while messages may still arrive out of order. A message is fresh
// when its (step, key material) was not seen and its step lies above the
// floor. For a chain with one sender the floor trails the newest step by
// kRatchetWindow. A group's chain is shared by all members, whose steps run
// apart, so there the floor only rises when the oldest steps are dropped to
// keep kSharedChainEntries.
class E2EReceiveWindow {
public:
    static constexpr int kRatchetWindow = 2000;
    static constexpr int kSharedChainEntries = 4 * kRatchetWindow;

    explicit E2EReceiveWindow(bool sharedChain = false) : m_shared(sharedChain) {}

    bool isFresh(int ratchetCount, const QByteArray &messageMF) const;
    // False when the message was not fresh (nothing changes then).
    bool mark(int ratchetCount, const QByteArray &messageMF);

    friend QDataStream &operator<<(QDataStream &out, const E2EReceiveWindow &window);
    friend QDataStream &operator>>(QDataStream &in, E2EReceiveWindow &window);

private:
    int floor() const;
    void dropOldSteps();

    bool m_shared = false;
    int m_newest = -1;
    int m_droppedUpTo = -1;
    int m_entries = 0;
    QMap<int, QVector<QByteArray>> m_seen;  // step -> key materials read
};
