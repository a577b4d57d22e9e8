#pragma once

#include "core/owner_life.h"
#include "storage/cloudfilekey.h"

#include <QSharedPointer>
#include <QString>

// The mix-in of objects that own file result handlers or wait for cached
// files: once such an owner is destroyed, nothing bound to it is called.
class CloudFileCallBack : public OwnerLife {};

// The end of a transfer as its handler receives it: the result code (0 is
// success), a description, the file's key and the server's response text.
// False when nothing was called because the owner is gone.
class FileAbstractResultHandler {
public:
    virtual ~FileAbstractResultHandler() = default;
    virtual bool operator()(int result, const QString& description, const CloudFileKey& key,
                            const QString& response) const = 0;
};

using FileResultHandlerPtr = QSharedPointer<FileAbstractResultHandler>;

// Calls a member of its owner with the outcome while the owner lives.
template <typename Owner>
class FileResultHandlerOwnedReq : public FileAbstractResultHandler {
public:
    using Member = void (Owner::*)(int, const QString&, const CloudFileKey&, const QString&);

    FileResultHandlerOwnedReq(Owner* owner, Member member) : call_(owner, member) {}

    bool operator()(int result, const QString& description, const CloudFileKey& key,
                    const QString& response) const override {
        return call_(result, description, key, response);
    }

private:
    OwnedMemberCall<Owner, int, const QString&, const CloudFileKey&, const QString&> call_;
};

template <typename Owner>
FileResultHandlerPtr makeFileResultHandler(Owner* owner, typename FileResultHandlerOwnedReq<Owner>::Member member) {
    return FileResultHandlerPtr(new FileResultHandlerOwnedReq<Owner>(owner, member));
}
