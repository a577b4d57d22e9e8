#pragma once

// Tag of the constructors that leave a colour or font handle unassigned, as
// the style constants are until the style start-up fills them:
// StyleColor(uninitialised), StyleFont(uninitialised).
enum StyleUninitialised { uninitialised };
