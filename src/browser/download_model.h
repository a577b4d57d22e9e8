#pragma once

#include <QAbstractItemModel>
#include <QDate>
#include <QFontMetrics>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QVector>
#include <QString>

// The download history as a tree: one invisible root, one group per local
// calendar day (newest first), one item per file (newest change first). An
// item in the tree is the QObject child of its tree parent, so a day group
// takes its files with it.
class ModelItemBase : public QObject
{
    Q_OBJECT

public:
    ~ModelItemBase() override;

    // 0 root, 1 day group, 2 file.
    virtual int type() const = 0;
    // Milliseconds since the epoch that order the item among its siblings.
    virtual quint64 time() const = 0;

    // -1 when this item is newer than the other, 1 when older, 0 when equal.
    int compare(const ModelItemBase* other) const;
    // Places the child before the first older one (after its equals).
    int insertSorted(ModelItemBase* child);
    int indexOfChild(const ModelItemBase* child) const;
    bool isLastChild(const ModelItemBase* child) const;
    // Takes the children out at once; they are deleted on the next pass of
    // the event loop.
    bool removeChildren(int row, int count);
    const QList<ModelItemBase*>& childItems() const { return children; }

private:
    QList<ModelItemBase*> children;
};

class ModelItemRoot : public ModelItemBase
{
    Q_OBJECT

public:
    int type() const override { return 0; }
    quint64 time() const override { return 0; }
};

class ModelItemDate : public ModelItemBase
{
    Q_OBJECT

public:
    // The group of a local calendar day; it starts at that day's midnight.
    explicit ModelItemDate(const QDate& date)
        : day(date), start(quint64(date.startOfDay().toMSecsSinceEpoch())) {}
    int type() const override { return 1; }
    quint64 time() const override { return start; }
    quint64 dayStart() const { return start; }
    const QDate& date() const { return day; }

private:
    QDate day;
    quint64 start;
};

// One file record of the messenger, with the texts and icon its row shows.
class ModelItemFile : public ModelItemBase
{
    Q_OBJECT

public:
    explicit ModelItemFile(const QString& key);

    int type() const override { return 2; }
    quint64 time() const override { return updated; }

    const QString& key() const { return fileKey; }
    const QString& name() const { return fileName; }
    quint64 createTime() const { return created; }
    quint64 updateTime() const { return updated; }
    quint64 fileSize() const { return size; }
    int status() const { return state; }
    quint64 downloadOffset() const { return offset; }
    bool fileExists() const { return exists; }
    const QPixmap& icon() const { return typeIcon; }
    const QString& sizeText() const;
    float percent() const { return progress; }
    const QString& percentText() const;

    // The name shortened to the width, keeping its last five characters;
    // cached for the width and metrics it was made for.
    QString elidedName(int width, const QFontMetrics& metrics);

    void setName(const QString& name);
    void setFileSize(quint64 bytes);
    void setStatus(int status) { state = status; }
    void setDownloadOffset(quint64 bytes);
    void setFileExists(bool fileExists);
    // Applies one file object of a web-file reply when its "key" is this one.
    void updateFromJson(const QJsonObject& object);

private:
    QString fileKey;
    QString fileName;
    QString elidedCache;
    int elidedWidth = 0;
    QFontMetrics elidedMetrics;
    // The widths of the shortening's prefixes measured so far (-1 not yet),
    // for elidedMetrics; the last one is the whole name's.
    QVector<int> prefixWidths;
    quint64 created = 0;
    quint64 updated = 0;
    quint64 size = 0;
    int state = 0;
    quint64 offset = 0;
    bool exists = true;
    QPixmap typeIcon;
    // The text of size, made when first asked for; none before a size was
    // set.
    mutable QString sizeLabel;
    bool sizeKnown = false;
    float progress = 0.0f;
    // The text of progress, made when first asked for; none before an
    // offset of a known size arrived.
    mutable QString progressLabel;
    bool progressKnown = false;
};

// The file-type icon of a name, normal or grey (for a file gone from disk).
QPixmap fileTypeOfName(const QString& name);
QPixmap grayFileTypeOfName(const QString& name);
// "61.9 MB": one truncated decimal, units up to GB.
QString formatFileSize(quint64 bytes);

// The tree for the history's view: one column, no display data (the row
// delegate reads the items), rows enabled but neither selectable nor
// editable. It does not own the root.
class DownloadFileModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit DownloadFileModel(ModelItemRoot* root, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Places a new file under the group of its creation day, making the
    // group when it is the day's first file.
    void addFile(ModelItemFile* file);
    // Places many new files at once (as addFile would, one after another),
    // announcing the model anew once.
    void addFiles(const QList<ModelItemFile*>& files);
    QModelIndex indexOf(ModelItemBase* item) const;

private:
    ModelItemBase* itemOf(const QModelIndex& index) const;
    // Puts the file into its day's group, made when missing (newGroup).
    ModelItemDate* placeFile(ModelItemFile* file, bool& newGroup);

    ModelItemRoot* root;
    ModelItemDate* lastGroup = nullptr;
    qint64 lastGroupStart = 0;
    qint64 lastGroupEnd = 0;
};
