/*
 * Lays cell styles over each other, compares two styles, and writes a number the way a cell shows
 * it under a style's format and decimals.
 */
#include "platform/grid/GridStyle.h"

#include "platform/core/Numbers.h"

namespace zar {

// Copies only the attributes that o sets (those that test true, or strings that are not null); the
// rest keep this style's values. Layering default, column, row and cell styles in that order lets
// the last one that sets a field win.
void CGXStyle::mergeFrom(const CGXStyle& o) {
    if (o.valueType) valueType = o.valueType;
    if (o.format) format = o.format;
    if (o.decimals) decimals = o.decimals;
    if (o.alignment) alignment = o.alignment;
    if (o.bold) bold = o.bold;
    if (o.italic) italic = o.italic;
    if (!o.fontFamily.isNull()) fontFamily = o.fontFamily;
    if (o.fontPointSize) fontPointSize = o.fontPointSize;
    if (o.textColor) textColor = o.textColor;
    if (o.interior) interior = o.interior;
    if (o.control) control = o.control;
    if (o.readOnly) readOnly = o.readOnly;
    if (!o.toolTip.isNull()) toolTip = o.toolTip;
    if (o.wrapText) wrapText = o.wrapText;
    if (!o.choiceList.isNull()) choiceList = o.choiceList;
}

// The isNull checks make a string that was never set differ from one set to empty, which QString's
// == alone would treat as equal.
bool CGXStyle::operator==(const CGXStyle& o) const {
    return valueType == o.valueType && format == o.format && decimals == o.decimals &&
           alignment == o.alignment && bold == o.bold && italic == o.italic &&
           fontFamily.isNull() == o.fontFamily.isNull() && fontFamily == o.fontFamily &&
           fontPointSize == o.fontPointSize && textColor == o.textColor && interior == o.interior &&
           control == o.control && readOnly == o.readOnly &&
           toolTip.isNull() == o.toolTip.isNull() && toolTip == o.toolTip &&
           wrapText == o.wrapText && choiceList.isNull() == o.choiceList.isNull() &&
           choiceList == o.choiceList;
}

QString FormatGridNumber(double value, const CGXStyle& style) {
    // Places default to 2 and are held to 0..15, so decimals 20 prints 15 places and Fixed with no
    // decimals writes 2.5 as 2.50.
    const int places = std::clamp(style.decimals.value_or(2), 0, 15);
    switch (style.format.value_or(GridNumberFormat::General)) {
        case GridNumberFormat::Fixed:
            return QCFormat("%.*f", places, value);
        case GridNumberFormat::Scientific:
            return QCFormat("%.*e", places, value);
        case GridNumberFormat::General:
            break;
    }
    // General ignores decimals and gives up to 13 significant digits, so 0.1 + 0.2 prints as 0.3.
    return QCFormat("%.13g", value);
}

}  // namespace zar
