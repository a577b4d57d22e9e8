// The cloud notes' categories: create, list, delete, rename, file messages
// into one and page through its messages.

#include "xmpp/session/pagemessages.h"
#include "xmpp/session/xmppmanager.h"

#include "xmpp/codec/storagecodecs.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/session/resultreading.h"

#include "lang/langfill.h"

#include "protobuf/velkchat.pb.h"

#include <QMetaMethod>

namespace Xmpp {

namespace {

constexpr int kRequestSeconds = 10;
constexpr int kRequestRetries = 3;
constexpr int kNameLimit = 45;

ResultLines linesOf(const char *noIq, LogLevel noIqLevel, const char *error, const char *timeout,
                    const char *noResult, const char *returnCode, bool errorTextFirst = false)
{
    return {{noIq, noIqLevel},
            {error, LogLevel::Warning},
            {timeout, LogLevel::Warning},
            {noResult, LogLevel::Error},
            {returnCode, LogLevel::Error},
            errorTextFirst};
}

const ResultLines createLines = linesOf(
    "create velk cloud category Result failed! resultIq null", LogLevel::Error,
    "%1 create velk cloud category failed(%2)", "%1 create velk cloud category timeout(%2)",
    "create velk cloud category !res.has_result()", "create velk cloud category failed.", true);
const ResultLines queryLines = linesOf(
    "query velk cloud category Result failed! resultIq null", LogLevel::Warning,
    "%1 query velk cloud category failed(%2)", "%1 query velk cloud category timeout(%2)",
    "query velk cloud category !res.has_result()", "query velk cloud category failed.");
const ResultLines deleteLines = linesOf(
    "delete velk cloud category Result failed! resultIq null", LogLevel::Warning,
    "%1 delete velk cloud category failed(%2)", "%1 delete velk cloud category timeout(%2)",
    "delete velk cloud category !res.has_result()", "delete velk cloud category failed.");
const ResultLines modifyLines = linesOf(
    "modify velk cloud category Result failed! resultIq null", LogLevel::Warning,
    "%1 modify velk cloud category failed(%2)", "%1 modify velk cloud category timeout(%2)",
    "modify velk cloud category !res.has_result()", "modify velk cloud category failed.");
const ResultLines setMessagesLines = linesOf(
    "set velk cloud category msg Result failed! resultIq null", LogLevel::Warning,
    "%1 set velk cloud category msg failed(%2)", "%1 set velk cloud category msg timeout(%2)",
    "set velk cloud category msg !res.has_result()", "set velk cloud category msg failed.");
const ResultLines pageLines = linesOf(
    "query velk cloud category msg Result failed! resultIq null", LogLevel::Warning,
    "%1 query velk cloud category msg failed(%2)", "%1 query velk cloud category msg timeout(%2)",
    "query velk cloud category msg !res.has_result()", "query velk cloud category msg failed.");

// A category's name has 1 to 45 characters.
bool acceptableName(const QString &name, const char *operation)
{
    if (!name.isEmpty() && name.size() <= kNameLimit)
        return true;
    LOG_WARNING(QStringLiteral("%1 refused: a category name has 1 to %2 characters, not %3")
                    .arg(QLatin1String(operation))
                    .arg(kNameLimit)
                    .arg(name.size()));
    return false;
}

}  // namespace

QString XmppManager::createVelkCloudCategory(const QString &name, quint64 parentId)
{
    if (!acceptableName(name, "create velk cloud category"))
        return QString();
    auto *iq = new VelkCloudCreateCategory(name, parentId);
    iq->setRequestText(QString::fromLatin1(buildPeltoDirectoryCreateRequest(name, parentId)));
    return sendRequest(iq, kRequestSeconds, kRequestRetries, &XmppManager::onCreateVelkCloudCategoryResult);
}

void XmppManager::onCreateVelkCloudCategoryResult(XmppResult result, KXmppStanza *stanza)
{
    auto *iq = resultIqOf<VelkCloudCreateCategory>(stanza, createLines);
    if (!iq) {
        emit createVelkCloudCategoryResult(false, 0, serverErrorText(-1, -1));
        return;
    }
    PeltoDirectoryCreateResponse response;
    const ResultOutcome outcome = readResult(result, *iq, &response, createLines);
    if (!outcome.ok) {
        emit createVelkCloudCategoryResult(false, 0, outcome.description);
        return;
    }
    if (!response.has_directoryid()) {
        LOG_ERROR(QStringLiteral("create velk cloud category failed. Not response ID"));
        emit createVelkCloudCategoryResult(false, 0, serverErrorText(-1, -1));
        return;
    }
    emit createVelkCloudCategoryResult(true, response.directoryid(), iq->id());
}

QString XmppManager::queryVelkCloudCategories()
{
    return sendRequest(new VelkCloudQueryCategory, kRequestSeconds, kRequestRetries,
                       &XmppManager::onQueryVelkCloudCategoryResult);
}

void XmppManager::onQueryVelkCloudCategoryResult(XmppResult result, KXmppStanza *stanza)
{
    auto *iq = resultIqOf<VelkCloudQueryCategory>(stanza, queryLines);
    if (!iq) {
        emit queryVelkCloudCategoryResult(false, {}, serverErrorText(-1, -1));
        return;
    }
    PeltoDirectoryQueryResponse response;
    const ResultOutcome outcome = readResult(result, *iq, &response, queryLines);
    if (!outcome.ok) {
        emit queryVelkCloudCategoryResult(false, {}, outcome.description);
        return;
    }
    QVector<PeltoDirectory *> categories;
    categories.reserve(response.peltodirectory_size());
    for (const PeltoDirectory &record : response.peltodirectory()) {
        auto *category = new PeltoDirectory;
        category->set_directoryid(record.directoryid());
        category->set_name(record.name());
        category->set_count(record.count());
        category->set_parentdirectoryid(record.parentdirectoryid());
        categories << category;
    }
    emit queryVelkCloudCategoryResult(true, categories, iq->id());
    // The records are the receivers'; with none they would be lost.
    if (!isSignalConnected(QMetaMethod::fromSignal(&XmppManager::queryVelkCloudCategoryResult)))
        qDeleteAll(categories);
}

QString XmppManager::deleteVelkCloudCategory(quint64 categoryId)
{
    auto *iq = new VelkCloudDeleteCategory(categoryId);
    iq->setRequestText(QString::fromLatin1(buildPeltoDirectoryDeleteRequest(categoryId)));
    return sendRequest(iq, kRequestSeconds, kRequestRetries, &XmppManager::onDeleteVelkCloudCategoryResult);
}

void XmppManager::onDeleteVelkCloudCategoryResult(XmppResult result, KXmppStanza *stanza)
{
    auto *iq = resultIqOf<VelkCloudDeleteCategory>(stanza, deleteLines);
    if (!iq) {
        emit deleteVelkCloudCategoryResult(false, 0, serverErrorText(-1, -1));
        return;
    }
    PeltoDirectoryDeleteResponse response;
    const ResultOutcome outcome = readResult(result, *iq, &response, deleteLines);
    emit deleteVelkCloudCategoryResult(outcome.ok, iq->categoryId(), outcome.ok ? iq->id() : outcome.description);
}

QString XmppManager::modifyVelkCloudCategory(quint64 categoryId, const QString &name)
{
    if (!acceptableName(name, "modify velk cloud category"))
        return QString();
    auto *iq = new VelkCloudModifyCategory(name, categoryId);
    iq->setRequestText(QString::fromLatin1(buildPeltoDirectoryModifyRequest(categoryId, name)));
    return sendRequest(iq, kRequestSeconds, kRequestRetries, &XmppManager::onModifyVelkCloudCategoryResult);
}

void XmppManager::onModifyVelkCloudCategoryResult(XmppResult result, KXmppStanza *stanza)
{
    auto *iq = resultIqOf<VelkCloudModifyCategory>(stanza, modifyLines);
    if (!iq) {
        emit modifyVelkCloudCategoryResult(false, 0, serverErrorText(-1, -1));
        return;
    }
    PeltoDirectoryModifyResponse response;
    const ResultOutcome outcome = readResult(result, *iq, &response, modifyLines);
    emit modifyVelkCloudCategoryResult(outcome.ok, iq->categoryId(), outcome.ok ? iq->id() : outcome.description);
}

QString XmppManager::setVelkCloudCategoryMessages(quint64 categoryId, const QVector<SeqNo> &seqNos, quint64 fromId)
{
    QList<quint64> filed;
    for (SeqNo seqNo : seqNos) {
        if (seqNo > 0)
            filed << quint64(seqNo);
    }
    auto *iq = new VelkCloudSetCategoryMsg(categoryId, seqNos, fromId);
    iq->setRequestText(QString::fromLatin1(buildPeltoMessageSetRequest(categoryId, filed)));
    return sendRequest(iq, kRequestSeconds, kRequestRetries, &XmppManager::onSetVelkCloudCategoryMsgResult);
}

void XmppManager::onSetVelkCloudCategoryMsgResult(XmppResult result, KXmppStanza *stanza)
{
    auto *iq = resultIqOf<VelkCloudSetCategoryMsg>(stanza, setMessagesLines);
    if (!iq) {
        emit setVelkCloudCategoryMsgResult(false, 0, {}, 0, serverErrorText(-1, -1));
        return;
    }
    PeltoMessageSetResponse response;
    const ResultOutcome outcome = readResult(result, *iq, &response, setMessagesLines);
    emit setVelkCloudCategoryMsgResult(outcome.ok, iq->categoryId(), iq->seqNos(), iq->fromId(),
                                       outcome.ok ? iq->id() : outcome.description);
}

QString XmppManager::queryVelkCloudCategoryMessages(quint64 categoryId, quint64 index)
{
    auto *iq = new VelkCloudQueryCategoryMsg(categoryId, index);
    iq->setRequestText(QString::fromLatin1(buildPeltoMessageDirectoryQueryRequest(categoryId, index)));
    return sendRequest(iq, kRequestSeconds, kRequestRetries, &XmppManager::onQueryVelkCloudCategoryMsgResult);
}

void XmppManager::onQueryVelkCloudCategoryMsgResult(XmppResult result, KXmppStanza *stanza)
{
    QVector<Message *> messages;
    auto *iq = resultIqOf<VelkCloudQueryCategoryMsg>(stanza, pageLines);
    if (!iq) {
        emit queryVelkCloudCategoryMsgResult(false, 0, messages, 0, serverErrorText(-1, -1));
        return;
    }
    PeltoMessageDirectoryQueryResponse response;
    const ResultOutcome outcome = readResult(result, *iq, &response, pageLines);
    if (!outcome.ok) {
        emit queryVelkCloudCategoryMsgResult(false, iq->categoryId(), messages, 0, outcome.description);
        return;
    }
    messages = storedPageMessages(response.msgcontent());
    emit queryVelkCloudCategoryMsgResult(true, iq->categoryId(), messages, response.totalcount(), iq->id());
}

}  // namespace Xmpp
