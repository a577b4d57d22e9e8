/*
 * Tries the cases from the nearest day outwards and takes the first that fits; an invalid date
 * gives an empty string.
 */
#include "dialogs/dialog_time_text.h"

#include "app/application.h"
#include "history/history_helpers.h"
#include "lang/langtext.h"

QString dialogTimeText(const QDateTime& when, DialogTimeRow row, const QDate& today) {
    const QDate date = when.date();
    if (!date.isValid()) {
        return QString();
    }
    if (date == today) {
        return when.toString(App::timeFormat());
    }
    // The week-year, not the calendar year: 30 December may open the week
    // of 1 January.
    int year = 0;
    int todayYear = 0;
    const int week = date.weekNumber(&year);
    if (date < today && week == today.weekNumber(&todayYear) && year == todayYear) {
        // dayOfWeek() runs from 1 for Monday to 7, so the weekday keys must follow lng_weekday1 in
        // that order: a Wednesday, 3, reads lng_weekday1 + 2.
        return langText(lng_weekday1 + date.dayOfWeek() - 1);
    }
    if (date.year() == today.year() && row == DialogTimeRow::Dialog) {
        return historyDayLabel(date, today);
    }
    return date.toString(langText(lng_date_format));
}
