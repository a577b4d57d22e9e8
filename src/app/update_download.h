#pragma once

#include <QString>

#include "platform/updates/update_downloader.h"

// The update download of the messenger: fills the update check's downloader
// seam with the platform layer's downloader on a thread of its own, handing
// in the session's access token and the application server's host and port.
namespace App {

// Before the Application is built.
void fillUpdateDownloader();

// What the downloader is given, read from the running program now.
Platform::UpdateDownloader::Options updateDownloadOptions();

}  // namespace App
