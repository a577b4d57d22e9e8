#pragma once

#include <QDate>
#include <QString>

namespace Xmpp {
class Message;
}

// Whether the message shows something of its own in the history: a text
// with text in its attachment record, or a media, card, vote, review,
// article or share message. Tips and unknown kinds do not.
bool isShowableMessage(const Xmpp::Message* message);
// Bots' names start with "bot_" (case-sensitive).
bool isBotPeerName(const QString& name);
// Channels are what no other peer kind's name is: neither a user id, a
// group id, a bot nor the customer service.
bool isChannelPeerName(const QString& name);

// The day separator's text relative to today: the month (its English
// abbreviation under the built-in texts, else its number) and the day,
// with the year when the date is more than about three months into
// another year.
QString historyDayLabel(const QDate& date, const QDate& today = QDate::currentDate());
// "Mon" ... "Sun"; "DAY_ERR" for an invalid date.
QString historyWeekdayLabel(const QDate& date);

// A notification or preview text of 256 characters or more: its first 255
// followed by "..", one fewer when the cut would split a surrogate pair.
QString cutNotificationText(const QString& text);
