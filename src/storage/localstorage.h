#pragma once

class TaskQueue;

// Life of local storage in the process.
namespace Local {

// Once per process: the map-write manager and the storage task queue (idle
// stop after 5000 ms). Storage works from here until stop.
void start();

// At process end, after the event loop: writes a pending map at once and
// removes the manager and the queue.
void stop();

// At logout: drops pending storage tasks, deletes the keyed files of the
// drafts, cursors, pictures, user settings and hashtags, forgets their keys
// and writes an emptied map under new keys.
void finish();

// The storage task queue; null outside start..stop.
TaskQueue* taskQueue();

}  // namespace Local
