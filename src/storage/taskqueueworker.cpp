#include "storage/taskqueueworker.h"

#include "storage/taskqueue.h"

#include <QCoreApplication>
#include <mutex>
#include <QThread>

TaskQueueWorker::TaskQueueWorker(TaskQueue* queue) : queue_(queue) {}

void TaskQueueWorker::onTaskAdded() {
    if (inLoop_) {
        emit rewakeThread();
        return;
    }
    inLoop_ = true;
    bool more = true;
    while (more) {
        TaskPtr task;
        {
            std::unique_lock<std::mutex> lock(queue_->tasksToProcessMutex_);
            if (!queue_->tasksToProcess_.isEmpty()) {
                task = queue_->tasksToProcess_.front();
            }
        }
        bool signal = false;
        if (task) {
            task->process();
            bool cancelled = true;
            {
                std::unique_lock<std::mutex> lock(queue_->tasksToProcessMutex_);
                if (!queue_->tasksToProcess_.isEmpty() && queue_->tasksToProcess_.front() == task) {
                    cancelled = false;
                    queue_->tasksToProcess_.pop_front();
                    std::unique_lock<std::mutex> finishLock(queue_->tasksToFinishMutex_);
                    signal = queue_->tasksToFinish_.isEmpty();
                    // QList copies even from an rvalue, so the worker's own
                    // hold is dropped here, under the lock: the finish step
                    // may release the task at once, and must be the last.
                    queue_->tasksToFinish_.push_back(task);
                    task.reset();
                }
            }
            if (cancelled) {
                // Cancelled while it ran: the last hold on it goes back to
                // the queue's thread, whose objects its destructor may touch.
                QMetaObject::invokeMethod(queue_, [held = std::move(task)]() mutable { held.reset(); },
                                          Qt::QueuedConnection);
            }
        }
        if (signal) {
            emit taskProcessed();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        task.reset();
        std::unique_lock<std::mutex> lock(queue_->tasksToProcessMutex_);
        more = !queue_->tasksToProcess_.isEmpty() && !QThread::currentThread()->isInterruptionRequested();
    }
    inLoop_ = false;
}
