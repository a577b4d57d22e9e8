// Whatever result text the server sends, the department, space, token and
// cloud-notes category result slots take it apart without a crash or a leak, and a token
// callback runs exactly once.
#include "answered_iq.h"

#include "xmpp/iq/customiqs.h"
#include "xmpp/session/xmppmanager.h"

#include <cstdint>

// Runs once before the first input, so the costly session start is shared by all inputs.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startSessionForFuzzing(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedAnswer answer;
    // Input that cannot be split into a result kind and a text is skipped and reaches no slot.
    if (!readFuzzedAnswer(data, size, &answer))
        return 0;
    const Xmpp::XmppResult kind = answer.kind;
    // Latin-1 maps each byte to one character, so no input byte is rejected or merged before the
    // parsers see it.
    const QString text = QString::fromLatin1(answer.bytes);

    // Each block builds the request its slot expects, fills in the fuzzed answer and delivers it.
    // The requests live on the stack, so a slot must not keep or delete them.
    Xmpp::DepartmentPublicPeerQuery department(7, QStringLiteral("f"));
    answerIq(department, kind, text);
    deliverResult("onQueryDepartmentPublicUserResult", kind, &department);

    Xmpp::SeaweedfsSessionCapacityQuery capacity(QStringLiteral("u1_u2"));
    answerIq(capacity, kind, text);
    deliverResult("onQueryVelkCloudCapacityResult", kind, &capacity);

    Xmpp::SeaweedfsUploadTokenRequest seaweed(QStringLiteral("u1_u2"), 10);
    answerIq(seaweed, kind, text);
    deliverResult("onRequestSeaweedUploadToken", kind, &seaweed);

    Xmpp::VelkCloudCreateCategory create(QStringLiteral("n"), 0);
    answerIq(create, kind, text);
    deliverResult("onCreateVelkCloudCategoryResult", kind, &create);

    Xmpp::VelkCloudQueryCategory categories;
    answerIq(categories, kind, text);
    deliverResult("onQueryVelkCloudCategoryResult", kind, &categories);

    Xmpp::VelkCloudQueryCategoryMsg page(3, 0);
    answerIq(page, kind, text);
    deliverResult("onQueryVelkCloudCategoryMsgResult", kind, &page);

    int calls = 0;
    Xmpp::requestUploadTokenIq token(QStringLiteral("u2"),
                                     [&calls](bool, const QString &, int, const QString &) { ++calls; });
    answerIq(token, kind, text);
    deliverResult("onRequestUploadtokenResult", kind, &token);
    // A callback that was dropped or run twice corrupts no memory, so the trap turns it into a
    // crash that the fuzzer reports.
    if (calls != 1)
        __builtin_trap();
    return 0;
}
