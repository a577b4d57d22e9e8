#pragma once

#include <QXmlStreamReader>

// One bare QXmlStreamReader pass over the input, the floor any reader of it
// sits on; the count of its tokens.
template <typename Input>
qint64 bareReaderPass(const Input &input)
{
    QXmlStreamReader reader(input);
    qint64 tokens = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        ++tokens;
    }
    return tokens;
}
