// The watch the table tests put on their models: a model that breaks the contract is caught and
// named, one that keeps it leaves no fault, and other messages go on as before.

#include "tests/support/ModelContract.h"

#include <QAbstractTableModel>

#include <gtest/gtest.h>

namespace {

// A table that can say rows were added without adding them.
class Rows : public QAbstractTableModel {
  public:
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : rows_;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 2;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return index.row() * 10 + index.column();
    }
    void Add(bool really) {
        beginInsertRows({}, rows_, rows_);
        if (really) ++rows_;
        endInsertRows();
    }

  private:
    int rows_ = 3;
};

}  // namespace

TEST(ModelContractWatch, AModelThatKeepsTheContractLeavesNoFault) {
    Rows model;
    zartest::ModelContractWatch watch(&model);
    model.Add(true);
    model.Add(true);
    EXPECT_TRUE(watch.faults().isEmpty()) << watch.text();
}

TEST(ModelContractWatch, RowsSaidToBeAddedButNotThereAreAFault) {
    Rows model;
    zartest::ModelContractWatch watch(&model);
    model.Add(false);
    EXPECT_FALSE(watch.faults().isEmpty());
}

TEST(ModelContractWatch, EachWatchKeepsWhatItSawWhileItLived) {
    Rows model;
    zartest::ModelContractWatch outer(&model);
    {
        Rows other;
        zartest::ModelContractWatch inner(&other);
        other.Add(true);
        EXPECT_TRUE(inner.faults().isEmpty()) << inner.text();
    }
    model.Add(false);
    EXPECT_FALSE(outer.faults().isEmpty());
}
