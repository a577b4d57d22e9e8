#pragma once

#include "protobuf/velkchat.pb.h"

#include <string>

namespace Xmpp {

// The JSON keys of a shared web page beside the VKWebShare fields they
// fill. A message's content form is read back through the same pairs, so
// both directions agree on which key is which field.
struct WebShareField {
    const char *key;
    const std::string &(VKWebShare::*get)() const;
    std::string *(VKWebShare::*edit)();
};

extern const WebShareField kWebShareFields[7];

}  // namespace Xmpp
