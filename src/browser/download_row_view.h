#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QObject>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>

class ModelItemFile;

// One link of one download row, alive only while a press or move is handled.
class ILink : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void(const QString& action, const QString& key)>;

    explicit ILink(const QString& fileKey) : key(fileKey) {}
    // Runs the callback with the link's action for a left press only.
    virtual void trigger(Qt::MouseButton button, const Callback& callback) = 0;

protected:
    void fire(Qt::MouseButton button, const Callback& callback, const char* action) const;

    QString key;
};

class RemoveLink : public ILink
{
    Q_OBJECT

public:
    using ILink::ILink;
    void trigger(Qt::MouseButton button, const Callback& callback) override;
};

class OpenInFolderLink : public ILink
{
    Q_OBJECT

public:
    using ILink::ILink;
    void trigger(Qt::MouseButton button, const Callback& callback) override;
};

class RedownloadLink : public ILink
{
    Q_OBJECT

public:
    using ILink::ILink;
    void trigger(Qt::MouseButton button, const Callback& callback) override;
};

// Paints day rows ("MM-dd") and file rows (icon, shortened name, size or
// state, progress bar or link, remove icon, separator) straight from the
// model's items, and finds the link under a point. Lengths are fixed for the
// interface scale at construction.
class DownloadFileDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit DownloadFileDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // For a file row: the link under the point (view coordinates), made for
    // the caller to delete, and the cursor shape for it (pointing hand over a
    // link, else arrow). Other rows change neither.
    void hitTest(const QPoint& point, const QRect& rowRect, const QModelIndex& index, Qt::CursorShape& cursor,
                 ILink*& link) const;

private:
    void paintDay(QPainter* painter, const QRect& rect, quint64 dayStart) const;
    void paintFile(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   ModelItemFile* file) const;
    QRect contentRect(const QRect& row) const;
    QRect removeIconRect(const QRect& row) const;
    // The box of a right-aligned text link in the content rectangle.
    QRect linkRect(const QRect& content, const QString& text) const;
    QString linkTextOf(const ModelItemFile* file) const;

    const int rowWidth;
    const int dayRowHeight;
    const int fileRowHeight;
    QFont dayFont;
    QFontMetrics dayMetrics;
    QFont fileFont;
    QFontMetrics fileMetrics;
    const int marginH;
    const int marginV;
    const int barWidth;
    const int barThickness;
    const int barGap;
    const int iconGap;
    const int lineGap;
    const int removeTop;
    const int textInset;
    mutable QHash<QString, int> linkWidths;
};

// The history's tree view: presses on a row's links become signals and do
// not reach the base view; the pointer's shape follows the links.
class TreeView : public QTreeView
{
    Q_OBJECT

public:
    using QTreeView::QTreeView;

signals:
    void openFileFoler(const QString& fileKey);
    void redownloadFile(const QString& fileKey);
    void removeDownloadFile(const QString& fileKey);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Repaints the row and asks the delegate for the link under the point
    // (the caller deletes it) and the cursor shape there.
    ILink* linkAt(const QPoint& pos, const QModelIndex& index, Qt::CursorShape& shape);
};
