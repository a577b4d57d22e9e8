#pragma once

// The program's session and saved accounts behind the seams of
// App::services(): the real session manager and the real store of login
// accounts. Filled by the messenger program before the Application exists.
namespace App {

void fillSessionServices();

}  // namespace App
