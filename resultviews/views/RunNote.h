#pragma once
// The line above a result table that says which run the results were searched from when that is
// not the run open in the program: their scan numbers are not the open run's scans, so the
// table shows those numbers where it would show the open run's retention times.

#include "resultviews/SummaryFilter.h"

#include <QLabel>

namespace zar {

class CZarDoc;
class CSearchResults;

// The open run's retention times for the hits of that run (see RunTimes).
RunTimes OpenRunTimes(const CZarDoc* doc);

// What the note says of a set: empty when every hit is of the open run, or when no run is open
// and the table wants no times.
QString OtherRunText(const CSearchResults& set, const RunTimes& times, bool timesWanted);

class CRunNote : public QLabel {
    Q_OBJECT
  public:
    explicit CRunNote(QWidget* parent = nullptr);
    // Follows the set the table shows now (null: none). The hits are read again only when the
    // set was read again or another run was opened.
    void Show(const CSearchResults* set, const RunTimes& times, bool timesWanted);

  private:
    const CSearchResults* set_ = nullptr;
    int generation_ = -1;
    QString runBase_;
    bool timesWanted_ = false;
};

}  // namespace zar
