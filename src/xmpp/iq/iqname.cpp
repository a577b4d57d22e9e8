#include "xmpp/iq/iqname.h"

#include "xmpp/model/addressing.h"

namespace Xmpp {

IqName::IqName(const char *element, const char *path)
    : m_element(QString::fromLatin1(element)), m_path(QString::fromLatin1(path))
{
}

QString IqName::ns() const
{
    QMutexLocker lock(&m_lock);
    const QString base = customNamespaceBase();
    if (m_ns.isEmpty() || base != m_base) {
        m_base = base;
        m_ns = base + m_path;
    }
    return m_ns;
}

}  // namespace Xmpp
