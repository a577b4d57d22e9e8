#pragma once

#include <QString>

#include <tuple>

// The key of a file in the object store as the transfers and their results
// name it: a pair of texts, ordered member by member so that it can key maps.
struct CloudFileKey {
    QString first;
    QString second;
};

inline bool operator==(const CloudFileKey& a, const CloudFileKey& b) {
    return a.first == b.first && a.second == b.second;
}
inline bool operator!=(const CloudFileKey& a, const CloudFileKey& b) { return !(a == b); }
inline bool operator<(const CloudFileKey& a, const CloudFileKey& b) {
    return std::tie(a.first, a.second) < std::tie(b.first, b.second);
}
