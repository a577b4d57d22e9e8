/*
 * Sorts messages and peer names into kinds and builds the short texts shown with them: day and
 * weekday labels and cut previews. The functions keep no state of their own, though the labels
 * depend on the loaded language. historyDayLabel() checks the month first, then lets monthText()
 * and showsYear() settle the month's form and the template.
 */
#include "history/history_helpers.h"

#include "core/text_checks.h"
#include "lang/langfunctions.h"
#include "lang/langtext.h"
#include "storage/settingsvalues.h"
#include "xmpp/model/message.h"
#include "xmpp/session/xmppmanager.h"

bool isShowableMessage(const Xmpp::Message* message) {
    switch (message->type()) {
    case Xmpp::Message::Text:
        return !message->attachment().aTitle.isEmpty();
    case Xmpp::Message::Audio:
    case Xmpp::Message::Image:
    case Xmpp::Message::Video:
    case Xmpp::Message::File:
    case Xmpp::Message::Card:
    case Xmpp::Message::GroupVote:
    case Xmpp::Message::GroupReview:
    case Xmpp::Message::ChannelArticle:
    case Xmpp::Message::Share:
        return true;
    default:
        return false;
    }
}

bool isBotPeerName(const QString& name) {
    return name.startsWith(QLatin1String("bot_"));
}

bool isChannelPeerName(const QString& name) {
    // Decided by exclusion: names of a further peer kind would count as channels until they are
    // ruled out here.
    return !App::isUserIdString(name) && !App::isUserIdPairString(name) && !isBotPeerName(name) &&
           name != Xmpp::XmppManager::customerServiceName();
}

namespace {

// Languages other than English write the month as its number, into a day
// template of their own ("{month}月{day}日"). The built-in English template
// ("{month} {day}th") takes the English abbreviation, also when the language
// file loaded for another language kept it, as the shipped one does.
QString monthText(int month) {
    const bool ownTemplate = langText(lng_month_day__tagged) != langBuiltinText(lng_month_day__tagged);
    if (Local::settings().languageId != 0 && ownTemplate) {
        return QString::number(month);
    }
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Needs a month from 1 to 12, which historyDayLabel() has checked before the call.
    return QString::fromLatin1(names[month - 1]);
}

bool showsYear(const QDate& date, const QDate& today) {
    const int years = date.year() - today.year();
    if (years > 1 || years < -1) {
        return true;
    }
    if (years == 1) {
        // Counts whole months and ignores the day. Seen from November, next February is 2 + 12 -
        // 11 = 3 months off and goes without the year, while March gives 4 and shows it.
        return date.month() + 12 - today.month() > 3;
    }
    if (years == -1) {
        return today.month() + 12 - date.month() > 3;
    }
    return false;
}

}  // namespace

QString historyDayLabel(const QDate& date, const QDate& today) {
    const int month = date.month();
    if (month < 1 || month > 12) {
        return QStringLiteral("MONTH_ERR");
    }
    const QString monthLabel = monthText(month);
    const QString day = QString::number(date.day());
    if (showsYear(date, today)) {
        return lng_month_day_year(lt_month_tag, monthLabel, lt_day_tag, day, lt_year_tag, QString::number(date.year()));
    }
    return lng_month_day(lt_month_tag, monthLabel, lt_day_tag, day);
}

QString historyWeekdayLabel(const QDate& date) {
    const int day = date.dayOfWeek();
    if (day < 1 || day > 7) {
        return QStringLiteral("DAY_ERR");
    }
    return langText(lng_weekday1 + day - 1);
}

QString cutNotificationText(const QString& text) {
    constexpr int kKept = 255;
    if (text.size() <= kKept) {
        return text;
    }
    // Index 254 is the last unit kept. A high surrogate there would lose its partner, so the cut
    // moves to 254 units.
    const int kept = text.at(kKept - 1).isHighSurrogate() ? kKept - 1 : kKept;
    return text.left(kept) + QStringLiteral("..");
}
