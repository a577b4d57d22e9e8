#pragma once

#include <QSharedPointer>

// One unit of background work. process runs on a queue's worker thread and
// must not touch objects of the queue's thread; finish then runs on the
// queue's thread and hands the results over. A cancelled task gets neither
// call (or only the process call that was already running). A task is
// always destroyed on the queue's thread.
class Task {
public:
    virtual ~Task() = default;
    virtual void process() = 0;
    virtual void finish() = 0;
};

using TaskPtr = QSharedPointer<Task>;
// A task's id is its address.
using TaskId = void*;
