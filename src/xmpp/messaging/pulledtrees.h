#pragma once

#include <QDomElement>
#include <QMetaType>
#include <QMutex>
#include <QSharedPointer>
#include <QWaitCondition>

#include <functional>
#include <memory>
#include <vector>

namespace Xmpp {

// A record handed from the page's thread to the manager. Shared, so that a
// record whose queued delivery never happens (the receiver went first) is
// still freed.
using PulledElement = QSharedPointer<QDomElement>;

// The record trees one page's threads built and handed out. A tree let go
// elsewhere (by the worker, mostly) comes back to be freed by the threads
// that build them, into their allocator's caches: the worker, which reads
// the trees and is the busier, spends nothing on freeing them. Once the
// page is filed its thread waits for the rest.
class PulledTrees
{
public:
    PulledTrees() = default;
    // Trees let go after this are freed where they are let go.
    ~PulledTrees();
    PulledTrees(const PulledTrees &) = delete;
    PulledTrees &operator=(const PulledTrees &) = delete;

    // Takes the element; letting go of the last copy hands it back.
    PulledElement hand(QDomElement *element);
    // A building thread (any of them at once): frees the trees handed back
    // so far.
    void freeReturned();
    // The building thread: frees trees as they come back until all are
    // freed (true) or stop() says to end (false), asked every few
    // milliseconds. Trees let go after it returns are freed where they are
    // let go.
    bool awaitFreed(const std::function<bool()> &stop);

private:
    struct Returns
    {
        QMutex lock;
        QWaitCondition returned;
        std::vector<QDomElement *> back;
        // Handed out and not freed yet, those handed back included.
        int held = 0;
        bool collecting = true;
    };
    // Ends the collecting; frees what was handed back.
    void close();

    std::shared_ptr<Returns> m_returns = std::make_shared<Returns>();
};

}  // namespace Xmpp

Q_DECLARE_METATYPE(Xmpp::PulledElement)
