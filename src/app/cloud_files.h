#pragma once

// Fills the cloud-files service and local storage's two cloud hooks with
// the cloud file transfer: the manager's start and stop, the file uploader
// behind App::uploader, the log archive's upload (with the user and platform
// names it is made under) and the cached pictures' answers, and the toolkit's cloud-image loaders. The manager's
// lack-of-space signals become the Application's.
namespace App {
void fillCloudFileHooks();
}  // namespace App
