#pragma once
// The line above a result table that says the set it shows is incomplete: its load stopped at a
// bad, vanished or unreadable file, and the table holds only the files before it. Shown for as
// long as the table shows that set; hidden for a set read whole.

#include <QLabel>

namespace zar {

class CSearchResults;

class CIncompleteSetNote : public QLabel {
    Q_OBJECT
  public:
    explicit CIncompleteSetNote(QWidget* parent = nullptr);
    // Follows the set the table shows now (null: none).
    void Show(const CSearchResults* set);
};

}  // namespace zar
