#include "platform/mimeapps_list.h"

#include <QList>

#include <functional>

namespace {

const QByteArray kDefaultGroup = QByteArrayLiteral("[Default Applications]");

bool isGroupHeader(const QByteArray& line) {
    return line.trimmed().startsWith('[');
}

// Whether the line is the type's entry; its list of programs in values.
bool isEntryOf(const QByteArray& line, const QByteArray& mimeType, QList<QByteArray>* values = nullptr) {
    const int equals = line.indexOf('=');
    if (equals < 0 || line.left(equals).trimmed() != mimeType) {
        return false;
    }
    if (values) {
        for (const QByteArray& value : line.mid(equals + 1).trimmed().split(';')) {
            const QByteArray id = value.trimmed();
            if (!id.isEmpty()) {
                values->append(id);
            }
        }
    }
    return true;
}

QByteArray entryLine(const QByteArray& mimeType, const QList<QByteArray>& values) {
    QByteArray line = mimeType + '=';
    for (const QByteArray& value : values) {
        line += value + ';';
    }
    return line;
}

// Calls edit for each of the type's entries in a default group; an entry
// edit returns empty goes. Also tells where the first default group starts.
QList<QByteArray> editEntries(const QList<QByteArray>& lines, const QByteArray& mimeType,
                              const std::function<QByteArray(const QList<QByteArray>&)>& edit, int* firstGroup,
                              bool* found) {
    QList<QByteArray> result;
    bool inDefaults = false;
    *firstGroup = -1;
    *found = false;
    for (const QByteArray& line : lines) {
        if (isGroupHeader(line)) {
            inDefaults = line.trimmed() == kDefaultGroup;
            if (inDefaults && *firstGroup < 0) {
                *firstGroup = result.size();
            }
            result.append(line);
            continue;
        }
        QList<QByteArray> values;
        if (inDefaults && isEntryOf(line, mimeType, &values)) {
            *found = true;
            const QByteArray edited = edit(values);
            if (!edited.isEmpty()) {
                result.append(edited);
            }
            continue;
        }
        result.append(line);
    }
    return result;
}

QByteArray joined(const QList<QByteArray>& lines, bool endsWithNewline) {
    QByteArray text = lines.isEmpty() ? QByteArray() : lines.first();
    for (int i = 1; i < lines.size(); ++i) {
        text += '\n' + lines.at(i);
    }
    if (endsWithNewline && !lines.isEmpty()) {
        text += '\n';
    }
    return text;
}

QList<QByteArray> splitLines(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

}  // namespace

QByteArray withMimeDefault(const QByteArray& text, const QByteArray& mimeType, const QByteArray& desktopId) {
    int firstGroup = -1;
    bool found = false;
    QList<QByteArray> lines = editEntries(
        splitLines(text), mimeType,
        [&](const QList<QByteArray>& values) {
            QList<QByteArray> ordered{desktopId};
            for (const QByteArray& value : values) {
                if (!ordered.contains(value)) {
                    ordered.append(value);
                }
            }
            return entryLine(mimeType, ordered);
        },
        &firstGroup, &found);
    if (!found) {
        if (firstGroup < 0) {
            lines.append(kDefaultGroup);
            firstGroup = lines.size() - 1;
        }
        lines.insert(firstGroup + 1, entryLine(mimeType, {desktopId}));
    }
    return joined(lines, true);
}

QByteArray withoutMimeDefault(const QByteArray& text, const QByteArray& mimeType, const QByteArray& desktopId) {
    int firstGroup = -1;
    bool found = false;
    const QList<QByteArray> lines = editEntries(
        splitLines(text), mimeType,
        [&](QList<QByteArray> values) {
            values.removeAll(desktopId);
            return values.isEmpty() ? QByteArray() : entryLine(mimeType, values);
        },
        &firstGroup, &found);
    if (!found) {
        return text;
    }
    return joined(lines, text.endsWith('\n'));
}

QList<QByteArray> mimeDefaults(const QByteArray& text, const QByteArray& mimeType) {
    QList<QByteArray> values;
    bool inDefaults = false;
    for (const QByteArray& line : splitLines(text)) {
        if (isGroupHeader(line)) {
            inDefaults = line.trimmed() == kDefaultGroup;
        } else if (inDefaults) {
            isEntryOf(line, mimeType, &values);
        }
    }
    return values;
}
