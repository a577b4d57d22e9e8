#pragma once

#include <QString>

namespace Local {

// Deletes a file or a folder with everything in it, permanently and without
// asking; symbolic links are removed, never followed. True when nothing of
// the path is left.
bool deleteTreePermanently(const QString& path);

}  // namespace Local
