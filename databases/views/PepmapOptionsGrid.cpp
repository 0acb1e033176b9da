/*
 * Validates a limit cell as it is edited: empty text and cells outside columns 1 and 2 pass,
 * non-numeric text is reset to 0 with a warning, and each rejection returns false.
 */
#include "databases/views/PepmapOptionsGrid.h"

namespace zar {

bool CPepmapOptionsGrid::OnValidateCell(int row, int col) {
    const QString text = GetCurrentText();
    if (text.isEmpty() || (col != 1 && col != 2)) return true;
    double value = 0;
    if (!ReadGridNumber(text, value)) {
        SetWarningText(QStringLiteral("Please enter only numeric values"));
        SetValueRange(row, col, 0.0);
        return false;
    }
    // Length, site proximity and undigested sites must not be negative; row 2, mass, must lie
    // between 0 and kMaxRow2Value.
    if ((row == 1 || row == 3 || row == 4) && value < 0) {
        SetWarningText(QStringLiteral("Please enter a value greater than or equal to zero"));
        SetValueRange(row, col, QStringLiteral("0"));
        return false;
    }
    if (row == 2 && (value < 0 || value > kMaxRow2Value)) {
        SetWarningText(QStringLiteral("Please enter a value between 0 - 10000.0"));
        SetValueRange(row, col, QStringLiteral("0"));
        return false;
    }
    return true;
}

}  // namespace zar
