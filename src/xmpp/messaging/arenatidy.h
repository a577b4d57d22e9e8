#pragma once

namespace Xmpp {

// glibc keeps small freed blocks on quick lists of the arena they came
// from and merges them into free space only when a larger request comes.
// After a batch of frees that is the next large request on the thread that
// uses the arena: for a batch of a thousand trees or messages, milliseconds
// on the way to whatever that thread does next. Asked for once a batch is
// freed, here, while the thread has nothing else waiting.
void tidyThreadArena();

}  // namespace Xmpp
