#pragma once

#include <QString>

// A new random (version 4) UUID as 36 lower-case characters in the
// 8-4-4-4-12 form, without braces: the id of anything new that needs one
// (messages, history items, uploads, requests).
QString newUuidString();
