// A department page of 300 users that brings a tree of 10,000 departments,
// through the manager's result slot (users made, tree replaced, counts set),
// beside protobuf's bare parse of the same bytes.
#include "xmpp/iq/customiqs.h"
#include "xmpp/session/xmppmanager.h"

#include "protobuf/serialization.h"

#include "protobuf/velkchat.pb.h"

#include <QDomDocument>

#include <benchmark/benchmark.h>

namespace {

// Gives the page as base64 text, the form the answer's result element carries. The bare parse has
// to decode it again before protobuf can read it.
QByteArray pageBytes()
{
    PublicUserDepartmentResponse response;
    response.mutable_result()->set_return_code(0);
    response.mutable_result()->set_description("");
    for (quint64 id = 1; id <= 10000; ++id) {
        Department *department = response.add_department();
        department->set_departmentid(id);
        department->set_name("Department " + std::to_string(id));
        department->set_count(id % 50);
        // Ids 1 to 20 are the roots; after them each parent takes twenty children in a row: 21 to
        // 40 go under 1, 41 to 60 under 2, and 10000 under 499. A parent's id is smaller than its
        // child's, so it comes earlier in the page.
        department->set_parentdepartmentid(id <= 20 ? 0 : (id - 1) / 20);
        department->set_priority(id % 7);
    }
    response.set_totalcount(300);
    for (int n = 0; n < 300; ++n) {
        StrangerInfo *user = response.add_publicuserlist();
        user->set_username("u" + std::to_string(100000 + n));
        user->set_nickname("Member " + std::to_string(n));
        // With 300 users the remainder changes nothing: user 0 goes to department 1 and user 299
        // to department 300, one user each.
        user->set_departmentid(quint64(n % 10000) + 1);
        user->set_duty("Engineer");
    }
    return Protobuf::serializeToByteArray(response);
}

QDomElement answerElement(QDomDocument &document, const QByteArray &base64)
{
    QDomElement element = document.createElement(QStringLiteral("iq"));
    element.setAttribute(QStringLiteral("type"), QStringLiteral("result"));
    element.setAttribute(QStringLiteral("id"), QStringLiteral("b1"));
    QDomElement payload = document.createElementNS(Xmpp::DepartmentPublicPeerQuery::path(),
                                                   Xmpp::DepartmentPublicPeerQuery::element());
    QDomElement result = document.createElement(QStringLiteral("result"));
    result.appendChild(document.createTextNode(QString::fromLatin1(base64)));
    payload.appendChild(result);
    element.appendChild(payload);
    document.appendChild(element);
    return element;
}

void BM_DepartmentPageThroughResultSlot(benchmark::State &state)
{
    // The manager is one per process, so it is made only if nothing has made it yet.
    if (!Xmpp::XmppManager::instance())
        Xmpp::XmppManager::init();
    QDomDocument document;
    const QDomElement element = answerElement(document, pageBytes());
    for (auto _ : state) {
        // A fresh query each round, so the time covers reading the element as well as the slot.
        Xmpp::DepartmentPublicPeerQuery iq(0, QString());
        iq.parse(element);
        // The slot is looked up by its name and the argument types as written, at run time: a
        // rename there compiles here and the slot is no longer called. The query lives on the
        // stack, so the call has to finish within the round, as a direct call on the manager's own
        // thread does.
        QMetaObject::invokeMethod(Xmpp::XmppManager::instance(), "onQueryDepartmentPublicUserResult",
                                  Q_ARG(Xmpp::XmppResult, Xmpp::XmppResultSuccess), Q_ARG(KXmppStanza *, &iq));
    }
}
BENCHMARK(BM_DepartmentPageThroughResultSlot)->Unit(benchmark::kMillisecond);

void BM_DepartmentPageBareParse(benchmark::State &state)
{
    // Decoded once before the loop, so that only protobuf's work is timed.
    const std::string bytes = QByteArray::fromBase64(pageBytes()).toStdString();
    for (auto _ : state) {
        PublicUserDepartmentResponse response;
        benchmark::DoNotOptimize(response.ParseFromString(bytes));
    }
}
BENCHMARK(BM_DepartmentPageBareParse)->Unit(benchmark::kMillisecond);

}  // namespace
