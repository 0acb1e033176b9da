#pragma once
// Rows of the "Dta files" list made on the thread that reads a results folder and handed to the
// window in batches: a folder of 137,000 files posts a few dozen messages, not one a file, and
// the window's thread builds none of the rows' texts.

#include <QString>

#include <vector>

namespace zar {

struct DtaListRow {
    QString name;        // the file's name as read
    QString outputName;  // DtaOutputName(name)
    QString scanText;    // DtaScanText(name)
    double seconds = 0;  // the file's search time
};

// Rows firstRow, firstRow + 1, ... (from 1) of the list. The payload of kMsgDtaRows.
struct DtaListRows {
    int firstRow = 1;
    std::vector<DtaListRow> rows;
};

// "first - last, +charge" (or "first, +charge") of a spectrum file name; the name itself when it
// holds no scan range and charge.
QString DtaScanText(const QString& name);
// The output file of a spectrum file name: blanks removed, ".out" in place of ".dta".
QString DtaOutputName(const QString& name);
// A row of the list as the page shows it.
DtaListRow MakeDtaListRow(const QString& name, double seconds);

}  // namespace zar
