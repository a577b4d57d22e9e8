#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

// The channels' pinned articles: a window of its own (no parent) listing
// each article's title, digest and channel as the server answers the
// top-article query.
class ChannelTopArticleBox : public QWidget {
    Q_OBJECT

public:
    struct Article {
        QString id;
        QString title;
        QString digest;
        QString channel;
    };

    ChannelTopArticleBox();

    const QVector<Article> &articles() const { return articles_; }
    bool loaded() const { return loaded_; }
    bool failed() const { return failed_; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void onResult(const QString &id, const QString &articlesJson, qulonglong total, int errorCode,
                  const QString &info);

    QString requestId_;
    QVector<Article> articles_;
    bool loaded_ = false;
    bool failed_ = false;
};
