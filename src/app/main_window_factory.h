#pragma once

// Registers the main window with the Application: startApp makes it
// through services().createMainWindow. Only the messenger program links
// the window, so this sits beside main.
namespace App {
void fillMainWindowFactory();
}  // namespace App
