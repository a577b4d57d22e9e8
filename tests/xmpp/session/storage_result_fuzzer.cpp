// Whatever result text the server sends, the department, space, token and
// cloud-notes category result slots take it apart without a crash or a leak, and a token
// callback runs exactly once.
#include "xmpp/iq/customiqs.h"
#include "xmpp/session/xmppmanager.h"

#include <QCoreApplication>
#include <QDomDocument>

#include <cstdint>

namespace {

QCoreApplication *application = nullptr;

template <typename Iq>
void answer(Iq &iq, Xmpp::XmppResult kind, const QString &text)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("iq"));
    element.setAttribute(QStringLiteral("type"), kind == Xmpp::XmppResultError ? "error" : "result");
    element.setAttribute(QStringLiteral("id"), QStringLiteral("f1"));
    QDomElement payload = document.createElementNS(Iq::path(), Iq::element());
    QDomElement result = document.createElement(QStringLiteral("result"));
    result.appendChild(document.createTextNode(text));
    payload.appendChild(result);
    element.appendChild(payload);
    iq.parse(element);
}

void deliver(const char *slot, Xmpp::XmppResult kind, KXmppStanza *iq)
{
    QMetaObject::invokeMethod(Xmpp::XmppManager::instance(), slot, Q_ARG(Xmpp::XmppResult, kind),
                              Q_ARG(KXmppStanza *, iq));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    application = new QCoreApplication(*argc, *argv);
    Xmpp::XmppManager::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const auto kind = Xmpp::XmppResult(data[0] % 3);
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data + 1), int(size - 1));

    Xmpp::DepartmentPublicPeerQuery department(7, QStringLiteral("f"));
    answer(department, kind, text);
    deliver("onQueryDepartmentPublicUserResult", kind, &department);

    Xmpp::SeaweedfsSessionCapacityQuery capacity(QStringLiteral("u1_u2"));
    answer(capacity, kind, text);
    deliver("onQueryVelkCloudCapacityResult", kind, &capacity);

    Xmpp::SeaweedfsUploadTokenRequest seaweed(QStringLiteral("u1_u2"), 10);
    answer(seaweed, kind, text);
    deliver("onRequestSeaweedUploadToken", kind, &seaweed);

    Xmpp::VelkCloudCreateCategory create(QStringLiteral("n"), 0);
    answer(create, kind, text);
    deliver("onCreateVelkCloudCategoryResult", kind, &create);

    Xmpp::VelkCloudQueryCategory categories;
    answer(categories, kind, text);
    deliver("onQueryVelkCloudCategoryResult", kind, &categories);

    Xmpp::VelkCloudQueryCategoryMsg page(3, 0);
    answer(page, kind, text);
    deliver("onQueryVelkCloudCategoryMsgResult", kind, &page);

    int calls = 0;
    Xmpp::requestUploadTokenIq token(QStringLiteral("u2"),
                                     [&calls](bool, const QString &, int, const QString &) { ++calls; });
    answer(token, kind, text);
    deliver("onRequestUploadtokenResult", kind, &token);
    if (calls != 1)
        __builtin_trap();
    return 0;
}
