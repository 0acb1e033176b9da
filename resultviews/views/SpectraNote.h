#pragma once
// The line above a result table that says how many of its results have no spectrum file (the
// ".dta" beside each ".out") in their folder: they load and show their match, but their Ions cell
// cannot show a spectrum. Names the first such result of each folder.

#include <QLabel>

namespace zar {

class CSearchResults;

// What the note says of a set; empty when every result's spectrum file is there.
QString SpectraMissingText(const CSearchResults& set);

class CSpectraNote : public QLabel {
    Q_OBJECT
  public:
    explicit CSpectraNote(QWidget* parent = nullptr);
    // Follows the set the table shows now (null: none).
    void Show(const CSearchResults* set);
};

}  // namespace zar
