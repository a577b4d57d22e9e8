#pragma once

// Fills the seams between the layers that the messenger program itself
// links: the media set-up behind the Application's media service, the
// cloud file transfer, the stored chat background, and the file dialogs'
// folders and settings.
namespace App {
void fillProgramHooks();
}  // namespace App
