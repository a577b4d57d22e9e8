#include "xmpp/messaging/pulledtrees.h"

#include <QMutexLocker>

namespace Xmpp {

namespace {

// How often a wait frees what came back meanwhile and looks at whether it
// is to end.
constexpr unsigned long kStopCheckMs = 5;

void freeAll(const std::vector<QDomElement *> &trees)
{
    for (QDomElement *tree : trees)
        delete tree;
}

}  // namespace

PulledTrees::~PulledTrees() { close(); }

PulledElement PulledTrees::hand(QDomElement *element)
{
    {
        QMutexLocker lock(&m_returns->lock);
        ++m_returns->held;
    }
    return PulledElement(element, [returns = m_returns](QDomElement *tree) {
        {
            QMutexLocker lock(&returns->lock);
            if (returns->collecting) {
                returns->back.push_back(tree);
                // The waiting thread looks on its own every few
                // milliseconds; woken for each tree, it would cost the
                // worker a wake-up a record.
                if (int(returns->back.size()) == returns->held)
                    returns->returned.wakeAll();
                return;
            }
        }
        delete tree;
    });
}

void PulledTrees::freeReturned()
{
    std::vector<QDomElement *> back;
    {
        QMutexLocker lock(&m_returns->lock);
        back.swap(m_returns->back);
        m_returns->held -= int(back.size());
    }
    freeAll(back);
}

bool PulledTrees::awaitFreed(const std::function<bool()> &stop)
{
    for (;;) {
        freeReturned();
        QMutexLocker lock(&m_returns->lock);
        if (m_returns->held == 0) {
            m_returns->collecting = false;
            return true;
        }
        if (stop())
            break;
        if (m_returns->back.empty())
            m_returns->returned.wait(&m_returns->lock, kStopCheckMs);
    }
    close();
    return false;
}

void PulledTrees::close()
{
    std::vector<QDomElement *> back;
    {
        QMutexLocker lock(&m_returns->lock);
        m_returns->collecting = false;
        back.swap(m_returns->back);
    }
    freeAll(back);
}

}  // namespace Xmpp
