/*
 * Paints a list of groups as rows and reports the one the user picks. The box hands the ids to a
 * rows widget, which looks up names and member counts once, on construction, and paints from those
 * copies afterwards. Ids, names and counts share one index: a release turns its y position into
 * that index, and the box's callback maps it back to an id. The callback emits groupChosen first
 * and closed second.
 */
#include "boxes/simple_fold_list_box.h"

#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/model/group.h"
#include "xmpp/store/peerstore.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <functional>

namespace {

// The rows, painted; a release over a row chooses it.
class GroupRows : public QWidget {
public:
    GroupRows(const QStringList &groups, std::function<void(int)> chosen)
        : groups_(groups), chosen_(std::move(chosen)) {
        Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
        for (const QString &id : groups_) {
            // Without a store, or for a group it does not know, the row still appears under its
            // raw id, with a count of 0 that paints as nothing. Each pass appends to both lists,
            // so names_[i] and counts_[i] exist for every row.
            const Xmpp::Group *group = peers ? peers->group(id) : nullptr;
            names_ << (group && !group->nickname().isEmpty() ? group->nickname() : id);
            counts_ << (group ? int(group->members().size()) : 0);
        }
        setCursor(Qt::PointingHandCursor);
        resize(width(), int(groups_.size()) * int(boxCategoryRowHeight));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override {
        const int row = e->pos().y() / int(boxCategoryRowHeight);
        // A small negative y also divides to row 0, so it is the rect() test that rejects a
        // release above the list.
        if (e->button() == Qt::LeftButton && row >= 0 && row < groups_.size() && rect().contains(e->pos())) {
            chosen_(row);
        }
    }
    void paintEvent(QPaintEvent *e) override {
        QPainter p(this);
        const int height = int(boxCategoryRowHeight);
        p.setFont(baseBoxFont->font);
        // Only rows touching the dirty rectangle are painted: with a height of 40 and a rectangle
        // from 50 to 130, rows 1 to 3.
        for (int i = qMax(0, e->rect().top() / height); i < groups_.size() && i * height <= e->rect().bottom(); ++i) {
            const QRect row(0, i * height, width(), height);
            const QString count = counts_[i] > 0 ? QString::number(counts_[i]) : QString();
            const int countWidth = p.fontMetrics().horizontalAdvance(count);
            // Group names come from their owners: drawn as they stand.
            p.setPen(boxPlainTitleFg->pen);
            p.drawText(row.adjusted(0, 0, -countWidth - int(boxPeerNameSkip), 0), Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(names_[i], Qt::ElideRight,
                                                  row.width() - countWidth - int(boxPeerNameSkip)));
            p.setPen(boxArticleDigestFg->pen);
            p.drawText(row, Qt::AlignRight | Qt::AlignVCenter, count);
            p.fillRect(0, row.bottom(), width(), int(baseLineWidth), boxLabelsRowBgOver.brush());
        }
    }

private:
    QStringList groups_, names_;
    QList<int> counts_;
    std::function<void(int)> chosen_;
};

}  // namespace

SimpleFoldListBox::SimpleFoldListBox(const QStringList &groups)
    : ItemListBox(int(baseBoxWideWidth), boxListScroll, langText(lng_menu_groups), langText(lng_box_ok), baseBoxButton,
                  QMargins(baseBoxPadding.left(), baseBoxPadding.top(), baseBoxPadding.right(), 0)),
      groups_(groups) {
    setList(std::make_unique<GroupRows>(groups_,
                                        [this](int row) {
                                            emit groupChosen(groups_.value(row));
                                            emit closed();
                                        }),
            int(boxCategoryRowHeight));
}

QRect SimpleFoldListBox::rowRect(int index) const {
    return QRect(0, index * int(boxCategoryRowHeight), list()->width(), int(boxCategoryRowHeight));
}
