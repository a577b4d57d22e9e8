#pragma once

#include <QString>

// A new random (version 4) UUID as 36 lower-case characters in the
// 8-4-4-4-12 form, without braces: the id of anything new that needs one
// (messages, history items, uploads, requests).
QString newUuidString();

// The same form from a generator seeded once from the system's source, for
// ids that must be unique but need not be unguessable and are made by the
// thousand (the receipt of each message of a long catch-up): the system's
// source costs microseconds a call on some machines.
QString newQuickUuidString();
