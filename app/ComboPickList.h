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
    // A column pick list: gives `combo` a model of `columns` columns and a table
    // drop-down. `widths` are the columns' widths in pixels (optional).
    ComboPickList(QComboBox *combo, int columns, const QList<int> &widths = {});

    QComboBox *combo() const { return combo_; }

    void clear() override;
    void addItem(const QString &text, const QStringList &columns = {}) override;
    int count() const override;
    QString itemText(int index) const override;
    QString columnText(int index, int column) const override;
    int currentIndex() const override;
    void setCurrentIndex(int index) override;
    int visibleRows() const override;
    void setVisibleRows(int rows) override;

private:
    QPointer<QComboBox> combo_;
    PickListModel *columnModel_ = nullptr; // set for a column pick list
};

} // namespace qmr
