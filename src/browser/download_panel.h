#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include "browser/download_row_view.h"

class DownloadFileModel;
class ModelItemFile;
class ModelItemRoot;

// The footer of the download history with its clear-all button and a soft
// shadow along its top edge.
class DownloadFileTreeFoot : public QWidget
{
    Q_OBJECT

public:
    explicit DownloadFileTreeFoot(QWidget* parent = nullptr);
    QPushButton* button() { return &clearButton; }

signals:
    void clearAll();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton clearButton;
};

// The download history of the browser window: it asks the messenger for the
// list, keeps the file items by key, polls the progress of running downloads
// once a second, turns row actions into requests and applies the replies.
// List and progress replies count only when they echo the awaited key.
class DownloadFileTree : public QWidget
{
    Q_OBJECT

public:
    explicit DownloadFileTree(QWidget* parent = nullptr);
    ~DownloadFileTree() override;

    // Asks for the list anew; an earlier list request's reply no longer counts.
    void refresh();
    // One tick of the poll timer (the timer calls it; tests may too).
    void pollTick();
    bool isPolling() const { return pollTimerId != 0; }
    bool showsList() const { return !view.isHidden(); }
    ModelItemFile* item(const QString& fileKey) const { return items.value(fileKey); }
    int itemCount() const { return items.size(); }
    TreeView* treeView() { return &view; }
    DownloadFileModel* fileModel() const { return model; }
    DownloadFileTreeFoot* foot() const { return footer; }

    // A fresh request key: 32 lower-case hexadecimal digits.
    static QString newRequestKey();

signals:
    void requestFileList(const QString& key);
    void requestFileDownloadOffsetList(const QString& key, const QStringList& fileList);
    void openFileFoler(const QString& fileKey);
    void redownloadFile(const QString& key, const QString& fileKey);
    void removeDownloadFile(const QString& key, const QString& fileKey);
    void removeAllDownloadFile(const QString& key);

public slots:
    void onRequestFileList(const QByteArray& json);
    void onRequestFileDownloadOffset(const QByteArray& json);
    void onRedownloadFile(const QString& fileKey);
    void onRemoveDownloadFile(const QString& fileKey);
    void onClearAll();
    void onRestartDownloadResponse(const QByteArray& json);
    void onRemoveHistoryResponse(const QByteArray& json);
    void onRemoveAllHistoryResponse(const QByteArray& json);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void applyFileList(const QJsonArray& data);
    void applyOffsets(const QJsonArray& data);
    void pollOffsets();
    void removeFile(const QString& fileKey);
    void removeAll();
    void startPolling();
    void showList();
    void showEmpty();
    void repaintItem(ModelItemFile* file);

    TreeView view;
    DownloadFileTreeFoot* footer = nullptr;
    ModelItemRoot* root = nullptr;
    DownloadFileModel* model = nullptr;
    DownloadFileDelegate* delegate = nullptr;
    QString fileListKey;
    QLabel emptyPicture;
    QLabel emptyText;
    QMap<QString, ModelItemFile*> items;
    QString offsetKey;
    int pollTimerId = 0;
    int pollCountdown = 3;
};
