#pragma once

#include <QMutex>
#include <QString>

namespace Xmpp {

// The element name and namespace of one kind of custom IQ, made once per
// process (a static of its class) instead of for every request. The
// namespace is the deployment's namespace base followed by the fixed path;
// it is made again only if the base changes after its first use.
class IqName
{
public:
    IqName(const char *element, const char *path);

    const QString &element() const { return m_element; }
    QString path() const { return m_path; }
    QString ns() const;

private:
    const QString m_element;
    const QString m_path;
    mutable QMutex m_lock;
    mutable QString m_base;
    mutable QString m_ns;
};

}  // namespace Xmpp
