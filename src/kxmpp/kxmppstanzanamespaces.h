/*
 * Names the XML namespaces as character arrays known at compile time. The stream parser compares
 * them directly with the tokenizer's names, while the stream features wrap them in QLatin1String,
 * so they must stay plain Latin-1 text. Both comparisons are exact: one changed letter or slash
 * makes an element count as foreign.
 */
#pragma once

// XML namespaces of the stanzas and their published extensions.

constexpr const char ns_xml[] = "http://www.w3.org/XML/1998/namespace";
constexpr const char ns_client[] = "jabber:client";
// Covers the stream's root and its "features" child; the parser refuses a root in another
// namespace.
constexpr const char ns_stream[] = "http://etherx.jabber.org/streams";
constexpr const char ns_stream_errors[] = "urn:ietf:params:xml:ns:xmpp-streams";
constexpr const char ns_stanza[] = "urn:ietf:params:xml:ns:xmpp-stanzas";
constexpr const char ns_extended_addressing[] = "http://jabber.org/protocol/address";

constexpr const char ns_bind[] = "urn:ietf:params:xml:ns:xmpp-bind";
constexpr const char ns_session[] = "urn:ietf:params:xml:ns:xmpp-session";
constexpr const char ns_auth[] = "jabber:iq:auth";
constexpr const char ns_roster[] = "jabber:iq:roster";
constexpr const char ns_sasl[] = "urn:ietf:params:xml:ns:xmpp-sasl";
constexpr const char ns_tls[] = "urn:ietf:params:xml:ns:xmpp-tls";
// Marks the offer in the stream features; ns_auth is the namespace of the authentication query
// itself.
constexpr const char ns_auth_feature[] = "http://jabber.org/features/iq-auth";
constexpr const char ns_compress_feature[] = "http://jabber.org/features/compress";

constexpr const char ns_chat_states[] = "http://jabber.org/protocol/chatstates";
constexpr const char ns_xhtml_im[] = "http://jabber.org/protocol/xhtml-im";
constexpr const char ns_xhtml[] = "http://www.w3.org/1999/xhtml";
constexpr const char ns_receipts[] = "urn:xmpp:receipts";
constexpr const char ns_delay[] = "urn:xmpp:delay";
constexpr const char ns_legacy_delay[] = "jabber:x:delay";
constexpr const char ns_attention[] = "urn:xmpp:attention:0";
constexpr const char ns_conference[] = "jabber:x:conference";
constexpr const char ns_chat_markers[] = "urn:xmpp:chat-markers:0";

constexpr const char ns_muc[] = "http://jabber.org/protocol/muc";
constexpr const char ns_muc_user[] = "http://jabber.org/protocol/muc#user";
constexpr const char ns_vcard_update[] = "vcard-temp:x:update";
constexpr const char ns_caps[] = "http://jabber.org/protocol/caps";
