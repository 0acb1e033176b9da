#pragma once
// Qt's model checker on a table's model while it lives: each answer or signal that breaks the
// model contract (what a view relies on) is kept as a fault, in the checker's words, instead of
// stopping the test program, so that a test says which step of a fill, sort or filter broke it.

#include <QAbstractItemModelTester>
#include <QStringList>

#include <memory>
#include <string>

class QAbstractItemModel;

namespace zartest {

class ModelContractWatch {
  public:
    explicit ModelContractWatch(QAbstractItemModel* model);
    ~ModelContractWatch();
    ModelContractWatch(const ModelContractWatch&) = delete;
    ModelContractWatch& operator=(const ModelContractWatch&) = delete;

    // What the checker found broken so far.
    QStringList faults() const;
    // The faults so far in one text, for a test's message.
    std::string text() const;

  private:
    std::unique_ptr<QStringList> faults_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

}  // namespace zartest
