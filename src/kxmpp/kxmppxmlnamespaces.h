#pragma once

#include <string>
#include <string_view>
#include <vector>

// The namespace bindings in scope at the open elements of a stream, with
// XML Namespaces' rules on declaring them. The default namespace is bound
// to the empty prefix; "xml" is bound everywhere.
class KXmppXmlNamespaces
{
public:
    void clear();

    // Opens the scope of an element; its declarations follow.
    void open();
    // Binds a prefix (empty: the default namespace) for the open element;
    // false, with why in *error, where XML Namespaces forbids the binding.
    bool declare(std::string_view prefix, std::string_view uri, const char **error);
    // Whether XML Namespaces lets the prefix be bound to the namespace, as
    // declare asks; false with why in *error.
    static bool allowed(std::string_view prefix, std::string_view uri, const char **error);
    // Ends the innermost element's scope.
    void close();

    // The namespace bound to the prefix, empty for the default when none
    // is; false for an unbound prefix.
    bool resolve(std::string_view prefix, std::string_view *uri) const;

private:
    struct Binding
    {
        std::string prefix;
        std::string uri;
    };
    std::vector<Binding> m_bindings;
    // The number of bindings in scope when each open element started.
    std::vector<std::size_t> m_scopes;
};
