#pragma once

class QProcess;

// Ends a child the way a harness or the session's end does: SIGTERM, so that
// it runs its own shutdown (and removes what it made), and SIGKILL only when
// it has not ended within waitMs.
void endProcess(QProcess &process, int waitMs);
