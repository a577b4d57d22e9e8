#pragma once

#include <QString>

#include <vector>

// Bidirectional embedding levels of a paragraph by the Unicode algorithm,
// one per UTF-16 unit; `direction` 0 left-to-right, 1 right-to-left, 2 by
// its first strong character (the interface's direction when it has none).
std::vector<quint8> paragraphLevels(const QString &paragraph, int direction);

// Whether a left-to-right paragraph can skip the algorithm: nothing in it
// above U+058F.
bool needsBidi(const QString &text, int from, int to);

// The visual order of runs with these levels (rule L2): entry i is the
// logical index of the run shown i-th from the left.
std::vector<int> visualOrder(const std::vector<quint8> &levels);
