#pragma once
// The line above a result table that says how many of its results have no spectrum file (the
// ".dta" beside each ".out") in their folder: they load and show their match, but their Ions cell
// cannot show a spectrum. It also counts the results read whole though their last line has no
// line end (that line follows their hits). Names the first such result of each folder.

#include <QLabel>

namespace zar {

class CSearchResults;

// What the note says of a set; empty when every result's spectrum file is there and every
// result ends with a line end.
QString SpectraMissingText(const CSearchResults& set);

class CSpectraNote : public QLabel {
    Q_OBJECT
  public:
    explicit CSpectraNote(QWidget* parent = nullptr);
    // Follows the set the table shows now (null: none).
    void Show(const CSearchResults* set);
};

}  // namespace zar
