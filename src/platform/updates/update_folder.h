#pragma once

#include <QString>

namespace Platform {

struct UpdateSettings;

// Deletes the working folder's "kupdates" with everything in it, so the next
// check starts from nothing.
void clearUpdateFolder(const UpdateSettings& settings);

}  // namespace Platform
