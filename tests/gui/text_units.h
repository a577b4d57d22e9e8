#pragma once

#include <QString>

#include <initializer_list>

// A string of raw UTF-16 units, for text commands and odd characters.
inline QString units(std::initializer_list<ushort> list) {
    QString s;
    for (ushort u : list) {
        s.append(QChar(u));
    }
    return s;
}
