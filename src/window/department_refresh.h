#pragma once

// Once the department tree is in, group senders' names may carry their
// department's label: every loaded text item of a received group message
// widens its natural width to fit the name line again.
void widenSenderNames();
