#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Search forms of names. Pure functions of their argument: any thread may
// call them.

// The toneless Mandarin syllables of one ideograph from U+4E00 to U+9FA5, in
// reading-table order with runs of equal syllables merged (U+4E2D "zhong",
// U+884C "xing", "hang"); empty for anything else.
QStringList pinyinOf(QChar ch);

// The text with each such ideograph replaced by its syllables, printable
// ASCII (the space excluded) and a fixed set of Chinese punctuation kept,
// and everything else dropped: "张三" gives "zhangsan", "Hello, World!"
// gives "Hello,World!". May be empty.
QString textToPinyin(const QString &text);
