"""Stanzas as ElementTree elements: writing them as stream text, their
addresses, and the message-properties extension that carries a chat
message's metadata."""

import json
from xml.sax.saxutils import escape, quoteattr
import xml.etree.ElementTree as ET

COMPONENT_NS = "jabber:component:accept"
CLIENT_NS = "jabber:client"
STANZAS_NS = "urn:ietf:params:xml:ns:xmpp-stanzas"
PROPERTIES_NS = "http://www.jivesoftware.com/xmlns/xmpp/properties"
XML_NS = "http://www.w3.org/XML/1998/namespace"
# the organisation program's requests to prosody's side
CONTROL_NS = "urn:tarnovelix:devserver"


def split_tag(tag):
    if tag.startswith("{"):
        ns, _, name = tag[1:].partition("}")
        return ns, name
    return "", tag


def element(ns, name, attrs=None, text=None):
    node = ET.Element("{%s}%s" % (ns, name), {k: v for k, v in (attrs or {}).items() if v is not None})
    node.text = text
    return node


def child(parent, ns, name, attrs=None, text=None):
    node = element(ns, name, attrs, text)
    parent.append(node)
    return node


def to_text(node, parent_ns=COMPONENT_NS):
    """Stream text of an element: a namespace declared where it changes."""
    ns, name = split_tag(node.tag)
    parts = ["<", name]
    if ns != parent_ns:
        parts.append(" xmlns=" + quoteattr(ns))
    for key, value in node.attrib.items():
        attr_ns, attr_name = split_tag(key)
        if attr_ns == XML_NS:
            attr_name = "xml:" + attr_name
        elif attr_ns:
            continue  # no stanza the organisation handles carries other prefixed attributes
        parts.append(" %s=%s" % (attr_name, quoteattr(value)))
    inner = [escape(node.text or "")] + [to_text(sub, ns) + escape(sub.tail or "") for sub in node]
    body = "".join(inner)
    parts.append(">" + body + "</" + name + ">" if body else "/>")
    return "".join(parts)


def in_client_namespace(node):
    """A copy of a stanza received from prosody, in the client namespace, as it
    goes to clients and into the stored history."""
    copy = ET.fromstring(ET.tostring(node))
    for sub in copy.iter():
        ns, name = split_tag(sub.tag)
        if ns == COMPONENT_NS:
            sub.tag = "{%s}%s" % (CLIENT_NS, name)
    copy.tail = None
    return copy


def json_value(text):
    """The JSON a client sent; ValueError for what is no JSON, nested past
    the parser's depth included."""
    try:
        return json.loads(text)
    except RecursionError as failure:
        raise ValueError("the JSON is nested too deeply") from failure


def bare(address):
    return (address or "").split("/", 1)[0]


def node_of(address):
    bare_address = bare(address)
    return bare_address.split("@", 1)[0] if "@" in bare_address else ""


def host_of(address):
    return bare(address).split("@", 1)[-1]


def first_child(node):
    return next(iter(node), None)


def properties(message):
    """The message's properties as a dict, or None when it has no properties
    extension."""
    extension = message.find("{%s}properties" % PROPERTIES_NS)
    if extension is None:
        return None
    found = {}
    for prop in extension.findall("{%s}property" % PROPERTIES_NS):
        name = prop.findtext("{%s}name" % PROPERTIES_NS)
        if name:
            found[name] = prop.findtext("{%s}value" % PROPERTIES_NS) or ""
    return found


def valueless_properties(message, names):
    """Those of names that the message's properties carry without a value
    element."""
    extension = message.find("{%s}properties" % PROPERTIES_NS)
    if extension is None:
        return []
    return sorted({prop.findtext("{%s}name" % PROPERTIES_NS) for prop in extension.findall("{%s}property" % PROPERTIES_NS)
                   if prop.findtext("{%s}name" % PROPERTIES_NS) in names
                   and prop.find("{%s}value" % PROPERTIES_NS) is None})


def set_property(message, name, value):
    """Leaves one copy of the property, with the server's value, where the
    first copy stood: every copy the sender wrote goes, so that no reader
    can take a forged one for the stamp. A value of None removes them all."""
    extension = message.find("{%s}properties" % PROPERTIES_NS)
    copies = [prop for prop in extension.findall("{%s}property" % PROPERTIES_NS)
              if prop.findtext("{%s}name" % PROPERTIES_NS) == name]
    at = list(extension).index(copies[0]) if copies else len(extension)
    for prop in copies:
        extension.remove(prop)
    if value is None:
        return
    prop = element(PROPERTIES_NS, "property")
    child(prop, PROPERTIES_NS, "name", text=name)
    child(prop, PROPERTIES_NS, "value", {"type": "string"}, value)
    extension.insert(at, prop)


def error_reply(stanza, condition, text, error_type="modify"):
    """The error answer to a stanza received from a client, from the address
    the client wrote to."""
    ns, name = split_tag(stanza.tag)
    reply = element(COMPONENT_NS, name, {"type": "error", "id": stanza.get("id"),
                                         "from": stanza.get("tarno-to"), "to": stanza.get("from")})
    error = child(reply, COMPONENT_NS, "error", {"type": error_type})
    child(error, STANZAS_NS, condition)
    if text:
        child(error, STANZAS_NS, "text", text=text)
    return reply
