/*
 * Builds the text of log lines and the names of log files from values passed in, keeping no state.
 * A line is made in two steps: linePrefix() formats time, thread and counter, and line() joins
 * that prefix with the level, tag, category, message and source position. File names and
 * slotOfDay() share the same division of the day into quarter hours, so a new slot number goes
 * with a new file name.
 */
#include "core/log_format.h"

#include "core/log_text.h"

#include <cstring>

namespace LogFormat {

QString levelLetter(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return QStringLiteral("D");
    case LogLevel::Info: return QStringLiteral("I");
    case LogLevel::Warning: return QStringLiteral("W");
    case LogLevel::Error: return QStringLiteral("E");
    }
    return QString();
}

// The FileTransfer text holds both transfer tags, so a search for either one finds these lines
// too. It is also the one that starts with a space.
QString categoryTag(LogCategory category) {
    switch (category) {
    case LogCategory::None: return QString();
    case LogCategory::FileTransfer: return QStringLiteral(" [FileUpload][FileDownLoad]");
    case LogCategory::FileDownload: return QStringLiteral("[FileDownLoad]");
    case LogCategory::FileUpload: return QStringLiteral("[FileUpload]");
    case LogCategory::WebBrowser: return QStringLiteral("[WebBroswer]");
    case LogCategory::Database: return QStringLiteral("[DB]");
    case LogCategory::SecretKey: return QStringLiteral("[SecretKey]");
    case LogCategory::DataEncrypt: return QStringLiteral("[DataEncrypt]");
    }
    return QString();
}

QString tagField(const QString& tag) {
    return tag.isEmpty() ? QString() : QStringLiteral(" [") + tag + QLatin1Char(']');
}

// A slash is looked for when there is no backslash at all: "src/a\b.cpp" gives "b.cpp". A null
// path gives an empty name.
QByteArray baseName(const char* sourcePath) {
    if (!sourcePath) {
        return QByteArray();
    }
    const char* name = std::strrchr(sourcePath, '\\');
    if (!name) {
        name = std::strrchr(sourcePath, '/');
    }
    return QByteArray(name ? name + 1 : sourcePath);
}

namespace {

// Writes value in at least width characters, zeros after any minus sign,
// as "%0*lld" does.
char* putNumber(char* at, long long value, int width) {
    unsigned long long magnitude = static_cast<unsigned long long>(value);
    if (value < 0) {
        *at++ = '-';
        // Negated as unsigned, because the smallest 64-bit value has no positive signed
        // counterpart. The sign uses up one place of the width: -5 in width 3 becomes "-05".
        magnitude = 0ULL - magnitude;
        --width;
    }
    char digits[24];
    int count = 0;
    // Runs at least once, so 0 yields a digit. Digits come out lowest first, 305 as 5, 0, 3, and
    // are copied backwards below.
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    for (int i = count; i < width; ++i) {
        *at++ = '0';
    }
    while (count > 0) {
        *at++ = digits[--count];
    }
    // Returns the position after the last character and writes no terminator; the caller provides
    // the room.
    return at;
}

}  // namespace

QString linePrefix(const QTime& time, qint64 threadId, quint32 counter) {
    // Formatted by hand: this runs for every line, under the log's lock, and
    // snprintf's reading of its format cost a tenth of the line.
    char buffer[80];
    // The longest result takes 46 characters, with 20 for the thread id and 10 for the counter, so
    // the buffer suffices. 09:05:07.042, thread 7 and counter 42 give "[09:05:07.042 07-0000042]".
    char* at = buffer;
    *at++ = '[';
    at = putNumber(at, time.hour(), 2);
    *at++ = ':';
    at = putNumber(at, time.minute(), 2);
    *at++ = ':';
    at = putNumber(at, time.second(), 2);
    *at++ = '.';
    at = putNumber(at, time.msec(), 3);
    *at++ = ' ';
    at = putNumber(at, threadId, 2);
    *at++ = '-';
    at = putNumber(at, counter, 7);
    *at++ = ']';
    return QString::fromLatin1(buffer, static_cast<int>(at - buffer));
}

QString line(const QString& prefix, LogLevel level, const QString& tag, LogCategory category,
             const QString& message, const QByteArray& baseName, int lineNumber) {
    // Sized once and appended piece by piece: every temporary of a joined
    // expression was an allocation of its own, for each line logged.
    const QString letter = levelLetter(level);
    const QString tagText = tagField(Logs::escapeControls(tag));
    const QString categoryText = categoryTag(category);
    const QString messageText = Logs::escapeControls(message);
    const QString file = QString::fromUtf8(baseName);
    const QString number = QString::number(lineNumber);
    QString text;
    // The 10 counts the fixed characters appended below: four spaces, " (", " : " and ")". Adjust
    // it when the layout changes; too small a value costs a reallocation, not text.
    text.reserve(prefix.size() + letter.size() + tagText.size() + categoryText.size() + messageText.size() +
                 file.size() + number.size() + 10);
    text += prefix;
    text += QLatin1Char(' ');
    text += letter;
    text += QLatin1Char(' ');
    text += tagText;
    text += QLatin1Char(' ');
    text += categoryText;
    text += QLatin1Char(' ');
    text += messageText;
    text += QLatin1String(" (");
    text += file;
    text += QLatin1String(" : ");
    text += number;
    text += QLatin1Char(')');
    return text;
}

// 14:50 is minute 890 of the day, and 890 / 15 rounds down to slot 59.
int slotOfDay(const QTime& time) {
    return (time.hour() * 60 + time.minute()) / 15;
}

// 5 March 2024 gives 20240305, so keys compare in the same order as their dates.
int dateKey(const QDate& date) {
    return date.year() * 10000 + date.month() * 100 + date.day();
}

// 14:50 on 5 March 2024 falls into slot 59, which starts at minute 885, giving
// "log_2024_3_5_14_45.txt". Month and day are not padded, so names do not sort by date. The "log_"
// start is what log_pruning.cpp recognises.
QString fileName(const QDate& date, const QTime& time) {
    const int slotMinutes = slotOfDay(time) * 15;
    return QStringLiteral("log_%1_%2_%3_%4_%5.txt")
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(slotMinutes / 60, 2, 10, QLatin1Char('0'))
        .arg(slotMinutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace LogFormat
