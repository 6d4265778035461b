#pragma once
// The pick-list seam over a QComboBox. A column pick list keeps its columns in
// the combo's model (one model column each) and drops down a table; the combo
// shows column 0, the entry text.

#include "core/PickList.h"

#include <QList>
#include <QComboBox>
#include <QPointer>

class QComboBox;
class QTableView;

namespace qmr {

class PickListModel;

class ComboPickList : public PickList {
public:
    // A plain list over `combo`'s own model.
    explicit ComboPickList(QComboBox *combo);
    // A list the loaders fill: gives `combo` a plain text model of `columns`
    // columns (keeping the entries it already has), which loads a whole list in
    // one step. With more than one column it drops down a table; `widths` are
    // the columns' widths in pixels (optional).
    ComboPickList(QComboBox *combo, int columns, const QList<int> &widths = {});

    QComboBox *combo() const { return combo_; }

    void clear() override;
    void addItem(const QString &text, const QStringList &columns = {}) override;
    void addItems(std::vector<PickEntry> entries) override;
    void addTexts(const QStringList &texts) override;
    int count() const override;
    QString itemText(int index) const override;
    QStringList texts() const override;
    QString columnText(int index, int column) const override;
    int currentIndex() const override;
    void setCurrentIndex(int index) override;
    int visibleRows() const override;
    void setVisibleRows(int rows) override;

private:
    void widenPopup(const std::vector<PickEntry> &entries);
    void widenPopup(const QStringList &texts);
    QPointer<QComboBox> combo_;
    int columns_ = 1;
    PickListModel *model_ = nullptr; // set for a list with its own text model
};

} // namespace qmr
