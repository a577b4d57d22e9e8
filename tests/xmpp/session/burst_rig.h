#pragma once

#include "support/dev_server.h"

#include <QList>
#include <QProcess>
#include <QString>

#include <sys/types.h>

// What the bursts of messages through a failing server need: the slixmpp
// sender, the server's programs found by their command line, the session's
// connection cut from outside, and the chat paged back as the chat view does.

// A burst of count plain messages from u1002 to u1001 (ids "<prefix>-<n>"),
// sent by slixmpp_burst.py and read as it goes; rate 0 sends as fast as the
// server confirms.
class BurstSender
{
public:
    BurstSender(DevServer &server, const QString &prefix, int count, double rate);
    ~BurstSender();
    BurstSender(const BurstSender &) = delete;
    BurstSender &operator=(const BurstSender &) = delete;

    // How many the server confirmed so far.
    int confirmed();
    bool done(int timeoutMs);
    QString output();

private:
    QProcess m_process;
    QString m_out;
    int m_count;
};

// The process whose command line holds all the words, or 0.
pid_t processWith(const QList<QByteArray> &words);

// Cuts this process's connections to the port with ss -K; false when there
// was none or ss failed.
bool killOwnConnectionsTo(quint16 port);

// Signed in and online, past the sign-in's steps.
bool sessionOnline();

// Pages the chat's history back from its newest message: the held pages,
// and a page of up to 1,000 from the server wherever they stop, until they
// reach the held message (or, with none, the session's first number); a
// page refused or lost to a cut is asked again once the session is back.
// Empty when they reached it, else what stopped them.
QString pageHistoryDownTo(const QString &peer, const QString &heldId);
