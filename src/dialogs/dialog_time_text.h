#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Which row shows the time: a dialog row names an earlier week's date by
// its day label, a found message by its short date.
enum class DialogTimeRow { Dialog, Message };

// The time a row shows for its last or found message, relative to today:
// the time on the same day, the weekday in the same ISO week (never for a
// date after today), else the day label or the short date.
QString dialogTimeText(const QDateTime& when, DialogTimeRow row, const QDate& today = QDate::currentDate());
