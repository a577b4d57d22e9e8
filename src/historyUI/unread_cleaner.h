#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// Tells the server, and through it the account's other devices, that the
// open chat's newest messages were read. Messages read one after another in
// an open chat make one request a second at most; a request still waiting
// goes out at once when the chat is left.
class UnreadCleaner : public QObject {
public:
    explicit UnreadCleaner(QObject* parent = nullptr);

    void cleanSoon(const QString& peerName);
    // A waiting request goes out now.
    void flush();

    static constexpr int kDelayMs = 1000;

private:
    QTimer timer_;
    QString peerName_;
};
