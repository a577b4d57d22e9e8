#pragma once

#include <QString>
#include <QtGlobal>

// The last request for the readers of a group message: only its own answer,
// and only within 10,000 ms of sending, may show the readers. One answer
// uses it up.
class ReadStatusRequest {
public:
    static constexpr qint64 kAnswerWindowMs = 10000;

    void sent(const QString& requestId, qint64 sentAtMs) {
        id_ = requestId;
        sentAtMs_ = sentAtMs;
    }
    // True when the answer is to be shown. An answer to this request clears
    // it, shown or not; any other answer leaves it alone.
    bool takeAnswer(const QString& requestId, qint64 nowMs) {
        if (id_.isEmpty() || requestId != id_) {
            return false;
        }
        const qint64 sentAt = sentAtMs_;
        id_.clear();
        sentAtMs_ = 0;
        return nowMs - sentAt <= kAnswerWindowMs;
    }
    bool pending() const { return !id_.isEmpty(); }
    // 0 for a request that could not be sent.
    qint64 sentAtMs() const { return sentAtMs_; }

private:
    QString id_;
    qint64 sentAtMs_ = 0;
};
