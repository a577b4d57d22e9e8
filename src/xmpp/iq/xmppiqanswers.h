#pragma once

#include "xmpp/iq/xmppiq.h"

namespace Xmpp {

// A protobuf IQ whose result slot also shows the text the server put into
// an error answer.
class ProtoBufErrorTextIQ : public ProtoBufBaseIQ
{
public:
    using ProtoBufBaseIQ::ProtoBufBaseIQ;

    // The text child of the stanza error of an error answer, else empty.
    QString errorText() const;
};

// A protobuf IQ whose server explains a refusal in its error answer: the
// error's text is a JSON object with "description" and "return_code".
class ProtoBufErrorJsonIQ : public ProtoBufErrorTextIQ
{
public:
    using ProtoBufErrorTextIQ::ProtoBufErrorTextIQ;

    // Empty unless an error answer's JSON carried a description.
    QString errorDescription() const { return m_description; }
    // -1 unless an error answer's JSON carried a whole-number code (a number
    // or a decimal text).
    int errorReturnCode() const { return m_returnCode; }

protected:
    void parseElementFromChild(const QDomElement &element) override;

private:
    QString m_description;
    int m_returnCode = -1;
};

}  // namespace Xmpp
