#pragma once

#include "app/media_setup.h"
#include "gui/text/rich_text.h"
#include "history/history_item.h"

#include <memory>

class GroupVoteOpenLink;
class Image;

// What a vote's or review's content says: its id, its subject cut to 100
// characters and, for a vote, the first two option texts (the default
// labels for empty ones).
struct PollFields {
    qint64 id = 0;
    QString subject;
    QString option1;
    QString option2;
};
// idKey and subjectKey name the JSON members ("vote_id", "vote_subject");
// an id that is not an integral number, or too large to be exact, reads as 0.
PollFields readPollFields(const QString& content, const char* idKey, const char* subjectKey);

// The vote's or review's logo, made once from the shared picture; null
// while the picture is missing.
Image* pollLogo(App::MediaPicture slot);

// A group vote or review: the logo, the subject in at most three lines
// and, below a separator, the time; opens the group's box at its id.
class PollMedia : public HistoryMedia {
public:
    void measure(const HistoryItem* parent) override;
    void getState(TextLinkPtr& link, int& cursor, int x, int y, const HistoryItem* parent,
                  int width = -1) const override;
    void draw(QPainter& p, const HistoryItem* parent, bool selected, int width = -1) const override;

    qint64 pollId() const { return fields_.id; }
    QString subject() const { return subjectText_.text(); }
    const std::shared_ptr<GroupVoteOpenLink>& openLink() const { return openLink_; }

protected:
    PollMedia(const QString& groupId, const QString& content, const char* idKey, const char* subjectKey,
              Image* icon, const StyleFont& subjectFont);
    ~PollMedia() override;

    // What is painted between the subject and the separator.
    virtual void drawBelowSubject(QPainter& p, int W, int top) const {
        (void)p;
        (void)W;
        (void)top;
    }
    int subjectColumn() const;

    QString groupId_;
    QString content_;
    PollFields fields_;
    Image* icon_;
    RichText subjectText_;
    std::shared_ptr<GroupVoteOpenLink> openLink_;
};

class HistoryVote : public PollMedia {
public:
    HistoryVote(const QString& groupId, const QString& content);

    int type() const override { return Vote; }
    QString previewPhrase(const QString& senderName, bool out, bool withName) const override;

    // Lines of the subject (at most 3); fewer leave room for the options.
    int subjectLines() const { return subjectLines_; }
    QString option1() const { return option1Text_.text(); }
    QString option2() const { return option2Text_.text(); }
    int shownOptions() const { return subjectLines_ < 2 ? 2 : subjectLines_ < 3 ? 1 : 0; }

private:
    void drawBelowSubject(QPainter& p, int W, int top) const override;

    int subjectLines_ = 1;
    int subjectHeight_ = 0;
    RichText option1Text_;
    RichText option2Text_;
};

class HistoryReview : public PollMedia {
public:
    HistoryReview(const QString& groupId, const QString& content);

    int type() const override { return Review; }
    QString previewPhrase(const QString& senderName, bool out, bool withName) const override;
};
