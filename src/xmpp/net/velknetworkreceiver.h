#pragma once

#include <QList>
#include <QObject>
#include <QSslError>

class QNetworkReply;

namespace VelkNetWork {

// Receives the finished and TLS-error signals of the process-wide network
// access object, on that object's thread.
class VelkNetWorkReceiver : public QObject
{
    Q_OBJECT

public slots:
    void httpRequestFinished(QNetworkReply *reply);
    void onHttpSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);
};

}  // namespace VelkNetWork
