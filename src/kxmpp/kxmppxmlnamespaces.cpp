/*
 * Keeps the bindings of all open elements in one vector used as a stack, with m_scopes recording
 * where each element's part begins. open() comes first, then declare() for each declaration, and
 * close() cuts the vector back to the recorded size. resolve() searches from the end, so an inner
 * binding hides an outer one of the same prefix.
 */
#include "kxmpp/kxmppxmlnamespaces.h"

namespace {

constexpr std::string_view xmlPrefix = "xml";
constexpr std::string_view xmlnsPrefix = "xmlns";
constexpr std::string_view xmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view xmlnsNamespace = "http://www.w3.org/2000/xmlns/";

} // namespace

void KXmppXmlNamespaces::clear()
{
    m_bindings.clear();
    m_scopes.clear();
}

void KXmppXmlNamespaces::open()
{
    m_scopes.push_back(m_bindings.size());
}

bool KXmppXmlNamespaces::allowed(std::string_view prefix, std::string_view uri, const char **error)
{
    if (prefix == xmlnsPrefix) {
        *error = "the prefix xmlns is declared";
        return false;
    }
    // Refuses either half alone: xml bound to another namespace, or another prefix, the default
    // included, bound to xml's.
    if ((prefix == xmlPrefix) != (uri == xmlNamespace)) {
        *error = "the prefix xml and its namespace are bound only to each other";
        return false;
    }
    if (uri == xmlnsNamespace) {
        *error = "the namespace of xmlns is bound to a prefix";
        return false;
    }
    if (!prefix.empty() && uri.empty()) {
        *error = "a prefix is bound to the empty namespace";
        return false;
    }
    return true;
}

bool KXmppXmlNamespaces::declare(std::string_view prefix, std::string_view uri, const char **error)
{
    if (!allowed(prefix, uri, error))
        return false;
    m_bindings.push_back({std::string(prefix), std::string(uri)});
    return true;
}

// Needs an open scope, since back() on an empty vector is undefined.
void KXmppXmlNamespaces::close()
{
    m_bindings.resize(m_scopes.back());
    m_scopes.pop_back();
}

// The view points into the binding's string, so it holds only until the bindings change. A default
// bound to the empty namespace is found first and so undoes an outer default.
bool KXmppXmlNamespaces::resolve(std::string_view prefix, std::string_view *uri) const
{
    for (auto binding = m_bindings.rbegin(); binding != m_bindings.rend(); ++binding) {
        if (binding->prefix == prefix) {
            *uri = binding->uri;
            return true;
        }
    }
    if (prefix == xmlPrefix) {
        *uri = xmlNamespace;
        return true;
    }
    *uri = std::string_view();
    return prefix.empty();
}
