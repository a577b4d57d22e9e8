#pragma once

#include <QVector>

#include <google/protobuf/repeated_field.h>

#include <string>

namespace Xmpp {

class Message;

// The message of one stanza text of a server page (file lists, category
// pages): the one the message store already holds under its id, left as it
// is, else a new one read from the stanza, from the customer-service peer
// under its configured name and, when the signed-in user sent it, marked
// sent. Either way it is (again) in the store under its id. Null for a text
// that is not well-formed XML or names no message id.
Message *storedPageMessage(const std::string &text);

// The messages of a page's texts in their order; a malformed text costs
// only itself.
QVector<Message *> storedPageMessages(const google::protobuf::RepeatedPtrField<std::string> &texts);

}  // namespace Xmpp
