#pragma once

#include <QString>

#include <functional>

namespace Xmpp {

// What an upload-token request reports once per answer, error or time-out:
// success, the token, an error code (-1 failure, -2 time-out) and a text
// for the user.
using UploadTokenCallback =
    std::function<void(bool success, const QString &token, int errorCode, const QString &text)>;

}  // namespace Xmpp
