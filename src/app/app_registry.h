#pragma once

class Application;

// The process-wide accessors of the App namespace. Each returns null while
// its object does not exist. GUI thread.
namespace App {

class MainWindowSeam;
class MainWidgetSeam;
class UploaderSeam;

Application* app();
// Set and cleared by the Application itself.
void setApp(Application* application);

MainWindowSeam* mainWindow();
MainWidgetSeam* mainWidget();
// The upload front end, made on the first call while an Application exists;
// it lives until the Application goes (log-out only empties it).
UploaderSeam* uploader();
// Deletes the uploader; the Application's destructor runs it.
void deleteUploader();

// Read by the title bar and the main window's automatic lock.
bool passcodeLocked();
void setPasscodeLocked(bool locked);

// Back to the login screens with every per-account structure emptied.
void logOut();
// The second half of logOut; always true.
bool finishLogOut();

}  // namespace App
