#pragma once

class QString;

namespace Xmpp {

class ChatMessage;
class Message;

// The notice that someone took a screenshot of a chat: filed as a tips
// message of kind 10 under the chat it concerns. In a group whose members
// are hidden only the owner and the managers get it. Null when nothing was
// filed (another chat form, no such group, hidden, or a duplicate).
Message *createScreenshotNotice(const ChatMessage &msg);

}  // namespace Xmpp
