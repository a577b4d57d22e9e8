// Arbitrary answer text read as the vote and review result slots read it,
// and arbitrary range and score texts through the score checks: no crash,
// only the forms the readers promise, and no score admitted outside its
// range.
#include "xmpp/session/grouptaskresults.h"
#include "xmpp/session/grouptasklimits.h"

#include "xmpp/iq/customiqs.h"

#include "protobuf/velkchat.pb.h"

#include <QDomDocument>
#include <QRegularExpression>

#include <cstdint>

namespace {

// Builds the answer as a DOM in memory, with the payload named by the query itself. The fuzzed
// text goes in as a text node, so markup characters in it reach the reader as plain characters and
// never change the element structure.
void parseAnswer(Xmpp::ProtoBufBaseIQ &iq, Xmpp::XmppResult kind, const QString &text)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("iq"));
    element.setAttribute(QStringLiteral("type"), kind == Xmpp::XmppResultError ? "error" : "result");
    element.setAttribute(QStringLiteral("id"), QStringLiteral("f1"));
    QDomElement payload = document.createElementNS(iq.elementNamespace(), iq.elementName());
    QDomElement result = document.createElement(QStringLiteral("result"));
    result.appendChild(document.createTextNode(text));
    payload.appendChild(result);
    element.appendChild(payload);
    iq.parse(element);
}

// The pointer to the record accessor lets the vote and review lists share these checks. The reply
// must be handled and hand back the very iq passed in; the records are compared only when the
// outcome is ok.
template <typename Iq, typename Response, typename Record>
void readList(Iq &iq, Xmpp::XmppResult kind, const google::protobuf::RepeatedPtrField<Record> &(Response::*records)() const)
{
    static const Xmpp::GroupTaskLines lines("fuzzed list", Xmpp::GroupTaskLines::Submit);
    Iq *read = nullptr;
    Response response;
    Xmpp::ResultOutcome outcome;
    if (!Xmpp::readGroupTaskReply(kind, &iq, lines, &read, &response, &outcome) || read != &iq)
        __builtin_trap();
    // Traps when a success carries a nonzero code, and equally when a failure carries code 0.
    if (outcome.ok != (outcome.code == 0))
        __builtin_trap();
    if (!outcome.ok)
        return;
    Xmpp::RecordCopies<Record> copies((response.*records)());
    if (copies.list()->size() != (response.*records)().size())
        __builtin_trap();
    // The copies must match the response in order and content. The partial form serialises without
    // insisting on required fields, so incomplete records can be compared too.
    for (int i = 0; i < copies.list()->size(); ++i)
        if (copies.list()->at(i)->SerializePartialAsString() != (response.*records)()[i].SerializePartialAsString())
            __builtin_trap();
}

void checkScore(const QString &range, const QString &score)
{
    const bool fits = Xmpp::scoreFitsRange(range, score);
    switch (Xmpp::scoreRangeForm(range)) {
    case Xmpp::ScoreRangeForm::Numbers: {
        static const QRegularExpression form(QStringLiteral("^(100|[0-9]{1,2})-(100|[0-9]{1,2})$"));
        const QRegularExpressionMatch bounds = form.match(range);
        // The lower bound must be strictly below the upper: "0-100" passes, while "5-5" classed as
        // Numbers traps.
        if (!bounds.hasMatch() || bounds.captured(1).toInt() >= bounds.captured(2).toInt())
            __builtin_trap();
        // Only acceptance is checked here: for "10-20" an accepted "21" traps, and a refused score
        // is not looked at.
        if (fits && (score.toInt() < bounds.captured(1).toInt() || score.toInt() > bounds.captured(2).toInt()))
            __builtin_trap();
        break;
    }
    case Xmpp::ScoreRangeForm::Letters:
        if (range.size() != 3 || (fits && score.size() != 1))
            __builtin_trap();
        break;
    case Xmpp::ScoreRangeForm::None:
        // Without a recognised range, a score must fit exactly when it is not empty.
        if (fits == score.isEmpty())
            __builtin_trap();
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte steers twice: its remainder by 3 gives the reply kind and its top bit the
    // list, so 0x81 (129) means kind 0 with votes. Both lists can meet all three kinds.
    const auto kind = Xmpp::XmppResult(data[0] % 3);
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data + 2), int(size - 2));
    if (data[0] & 0x80) {
        Xmpp::QueryGroupVoteList iq(QStringLiteral("g"));
        parseAnswer(iq, kind, text);
        readList(iq, kind, &MucVoteInfoListResponse::muc_vote_list);
    } else {
        Xmpp::QueryGroupReviewList iq(QStringLiteral("g"));
        parseAnswer(iq, kind, text);
        readList(iq, kind, &MucReviewInfoListResponse::muc_review_list);
    }
    // The added 1 avoids a remainder by zero on empty text and lets the cut fall at the very end.
    // With five characters and a byte of 13, 13 % 6 = 1: one character is the range, four the
    // score.
    const int cut = data[1] % (text.size() + 1);
    // Latin-1 gives back the original bytes, which are then read as UTF-8, so characters beyond
    // Latin-1 can occur.
    checkScore(QString::fromUtf8(text.left(cut).toLatin1()), QString::fromUtf8(text.mid(cut).toLatin1()));
    return 0;
}
