#include "platform/desktop_entry.h"

#include <QList>

namespace {

// A string value: backslashes and line ends escaped.
QString escapedValue(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\')) {
            escaped += QStringLiteral("\\\\");
        } else if (c == QLatin1Char('\n')) {
            escaped += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\t')) {
            escaped += QStringLiteral("\\t");
        } else if (c == QLatin1Char('\r')) {
            escaped += QStringLiteral("\\r");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QString unescapedValue(const QString& text) {
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            plain += c;
            continue;
        }
        const QChar next = text.at(++i);
        if (next == QLatin1Char('s')) {
            plain += QLatin1Char(' ');
        } else if (next == QLatin1Char('n')) {
            plain += QLatin1Char('\n');
        } else if (next == QLatin1Char('t')) {
            plain += QLatin1Char('\t');
        } else if (next == QLatin1Char('r')) {
            plain += QLatin1Char('\r');
        } else {
            plain += next;
        }
    }
    return plain;
}

// The program as the Exec line's first argument: "%" doubled, since it
// starts a field code, and in double quotes (with the characters reserved
// inside them escaped) only when it holds a reserved character, because
// simple launchers such as xdg-open's own take the first word as it stands.
QString execProgram(const QString& program) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = false;
    for (const QChar c : program) {
        needsQuotes = needsQuotes || reserved.contains(c);
    }
    QString text = needsQuotes ? QStringLiteral("\"") : QString();
    for (const QChar c : program) {
        if (needsQuotes && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                            c == QLatin1Char('\\'))) {
            text += QLatin1Char('\\');
        } else if (c == QLatin1Char('%')) {
            text += QLatin1Char('%');
        }
        text += c;
    }
    return needsQuotes ? text + QLatin1Char('"') : text;
}

// The first argument of an Exec value (already unescaped as a string).
QString firstExecArgument(const QString& exec) {
    QString argument;
    int i = 0;
    while (i < exec.size() && exec.at(i) == QLatin1Char(' ')) {
        ++i;
    }
    if (i < exec.size() && exec.at(i) == QLatin1Char('"')) {
        for (++i; i < exec.size() && exec.at(i) != QLatin1Char('"'); ++i) {
            if (exec.at(i) == QLatin1Char('\\') && i + 1 < exec.size()) {
                ++i;
            }
            argument += exec.at(i);
        }
        return i < exec.size() ? argument.replace(QStringLiteral("%%"), QStringLiteral("%")) : QString();
    }
    for (; i < exec.size() && exec.at(i) != QLatin1Char(' '); ++i) {
        argument += exec.at(i);
    }
    return argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

}  // namespace

bool canStandOnExecLine(const QString& program) {
    for (const QChar c : program) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return false;
        }
    }
    return !program.isEmpty();
}

QByteArray desktopEntryText(const DesktopEntry& entry) {
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.4\n");
    text += QStringLiteral("Name=") + escapedValue(entry.name) + QLatin1Char('\n');
    if (!entry.comment.isEmpty()) {
        text += QStringLiteral("Comment=") + escapedValue(entry.comment) + QLatin1Char('\n');
    }
    QString exec = execProgram(entry.program);
    if (!entry.arguments.isEmpty()) {
        exec += QLatin1Char(' ') + entry.arguments;
    }
    text += QStringLiteral("Exec=") + escapedValue(exec) + QLatin1Char('\n');
    if (!entry.folder.isEmpty()) {
        text += QStringLiteral("Path=") + escapedValue(entry.folder) + QLatin1Char('\n');
    }
    text += QStringLiteral("Terminal=false\n");
    if (!entry.mimeTypes.isEmpty()) {
        text += QStringLiteral("MimeType=") + entry.mimeTypes + QLatin1Char('\n');
    }
    if (!entry.categories.isEmpty()) {
        text += QStringLiteral("Categories=") + entry.categories + QLatin1Char('\n');
    }
    if (entry.hidden) {
        text += QStringLiteral("NoDisplay=true\n");
    }
    return text.toUtf8();
}

QString desktopEntryProgram(const QByteArray& text) {
    bool inMainGroup = false;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const int equals = line.indexOf('=');
        if (inMainGroup && equals > 0 && line.left(equals).trimmed() == "Exec") {
            return firstExecArgument(unescapedValue(QString::fromUtf8(line.mid(equals + 1).trimmed())));
        }
    }
    return QString();
}
