#pragma once

#include <QString>

// Deletes a file, a link or a whole folder tree outright, hidden entries
// included; nothing goes to a trash. Links are removed, never followed, so a
// link inside the tree to a folder outside leaves that folder and its files
// alone, even when the link is put in place while the delete runs. A path
// longer than kDeletePathMaxCharacters, the empty path and "/" are refused.
// Keeps no state: any thread. True when nothing is left at the path (also
// when nothing was there); on false whatever could not be removed stays.
bool psDeletePath(const QString& path);

// The delete buffer of the Windows shell holds this many characters besides
// its two closing zeros; both systems refuse the same paths.
constexpr int kDeletePathMaxCharacters = 4094;
