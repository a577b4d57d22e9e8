#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// Tells the server, and through it the account's other devices, that the
// open chat's newest messages were read. Messages read one after another in
// an open chat make one request a second at most; a request still waiting
// goes out at once when the chat is left.
class UnreadCleaner : public QObject {
public:
    using Send = std::function<void(const QString& peerName)>;

    explicit UnreadCleaner(QObject* parent = nullptr);

    // The session manager's request unless replaced.
    void setSend(Send send) { send_ = std::move(send); }
    void cleanSoon(const QString& peerName);
    // A waiting request goes out now.
    void flush();
    bool waiting() const { return timer_.isActive(); }

    static constexpr int kDelayMs = 1000;

private:
    QTimer timer_;
    QString peerName_;
    Send send_;
};
