#pragma once
// The line above a result table that says the set it shows is incomplete: its load stopped at a
// bad, vanished or unreadable file, and the table holds only the files before it. It names the
// file, says why the load stopped there and how many of the files the table holds ("499 of 1011
// files"; of a set of several folders, which of them stopped and what the table holds of each).
// Shown for as long as the table shows that set; hidden for a set read whole. The
// table's export and printout say so too: the note hands its table the caveat they print.

#include <QLabel>

namespace zar {

class CSearchResults;

class CIncompleteSetNote : public QLabel {
    Q_OBJECT
  public:
    explicit CIncompleteSetNote(QWidget* parent = nullptr);
    // Follows the set the table shows now (null: none).
    void Show(const CSearchResults* set);

    // What an incomplete set's export and printout say of it: "incomplete: 499 of 1011 files";
    // empty for a set read whole.
    static QString Caveat(const CSearchResults* set);
    // What the note says of an incomplete set: where its load stopped, why, and what the table
    // holds (of each folder, when the set combines several).
    static QString Text(const CSearchResults& set);
};

}  // namespace zar
