#include "platform/controls/NumericEditCtrl.h"

#include "platform/core/Numbers.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <cmath>
#include <limits>

namespace zar {

namespace {

// "-", "1.", ".5", "12.25", "1e", "1e300": the shapes a number takes while it is typed. A point
// only where the field takes fractions. The exponent form is a shape too: refusing its "e" would
// leave another number in the field ("1e300" as 1300).
bool LooksNumeric(const QString& text, int decimals) {
    static const QRegularExpression shape(
        QStringLiteral("^-?[0-9]*(\\.[0-9]*)?([eE][-+]?[0-9]*)?$"));
    if (!shape.match(text).hasMatch()) return false;
    return decimals > 0 || !text.contains(QLatin1Char('.'));
}

bool ParseNumber(const QString& text, double& value) {
    return ParseDouble(text.trimmed(), value);
}

}  // namespace

bool HasMoreDecimals(const QString& text, int decimals) {
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        // Zeros at the end add nothing ("0.40000" has one decimal).
        qsizetype digits = 0;
        for (qsizetype i = point + 1; i < text.size() && text[i].isDigit(); ++i)
            if (text[i] != QLatin1Char('0')) digits = i - point;
        if (digits > decimals) return true;
    }
    double value = 0.0;
    return text.contains(QLatin1Char('e'), Qt::CaseInsensitive) && ParseDouble(text, value) &&
           QCFormat("%.*f", decimals, value).toDouble() != value;
}

// Typing is held to the characters of a number. A number outside the limits (or a sign the
// limits do not allow, or more decimals than the field keeps) is kept as typed, so that the
// check on the way in names the fault: refusing the keystroke would silently leave another
// number in the field ("20" as "2", "0.00015" as "0.0001").
QValidator::State CNumberValidator::validate(QString& input, int&) const {
    const QString text = input.trimmed();
    if (!LooksNumeric(text, decimals_)) return Invalid;
    double value = 0.0;
    if (!ParseNumber(text, value)) return Intermediate;
    if (decimalsKept_ && HasMoreDecimals(text, decimals_)) return Intermediate;
    // A whole number is read back without an exponent: "1e3" stays to be refused as typed.
    if (decimals_ == 0 && text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) return Intermediate;
    return value >= lower_ && value <= upper_ ? Acceptable : Intermediate;
}

namespace {

// A field that takes any number from its lower limit up.
bool Unbounded(double upper) {
    return std::isinf(upper) || upper >= std::numeric_limits<double>::max();
}

}  // namespace

QString NumberRangeMessage(double lower, double upper) {
    if (Unbounded(upper))
        return QStringLiteral("Please enter a number of %1 or more.").arg(QCFormat("%g", lower));
    return QStringLiteral("Please enter a number between %1 and %2.")
        .arg(QCFormat("%g", lower), QCFormat("%g", upper));
}

QString DecimalsMessage(int decimals) {
    return QStringLiteral("Please enter no more than %1 decimals.").arg(decimals);
}

QString RangeMessage(double lower, double upper) {
    if (Unbounded(upper))
        return QStringLiteral(
                   "Please enter a range as two numbers first-last of %1 or more, the first not "
                   "above the last.")
            .arg(QCFormat("%g", lower));
    return QStringLiteral(
               "Please enter a range as two numbers first-last between %1 and %2, the "
               "first not above the last.")
        .arg(QCFormat("%g", lower), QCFormat("%g", upper));
}

CDoubleEditCtrl::CDoubleEditCtrl(QWidget* parent)
    : QLineEdit(parent), validator_(new CNumberValidator(lower_, upper_, decimals_, this)) {
    setValidator(validator_);
}

void CDoubleEditCtrl::Initialize(double value, double lower, double upper, unsigned width,
                                 unsigned decimals, int, unsigned) {
    lower_ = std::min(lower, upper);
    upper_ = std::max(lower, upper);
    decimals_ = static_cast<int>(decimals);
    validator_->setLimits(lower_, upper_, decimals_);
    if (width > 0) setMaxLength(static_cast<int>(width) + 2);
    SetValue(value);
}

void CDoubleEditCtrl::SetValue(double value) {
    setText(QCFormat("%.*f", decimals_, value));
}

bool CDoubleEditCtrl::GetValue(double& value) const {
    double v = 0.0;
    if (!IsWithinLimits() || HasTooManyDecimals() || !ParseNumber(text(), v)) return false;
    value = v;
    return true;
}

bool CDoubleEditCtrl::IsWithinLimits() const {
    double v = 0.0;
    return ParseNumber(text(), v) && std::isfinite(v) && v >= lower_ && v <= upper_;
}

void CDoubleEditCtrl::KeepDecimals() {
    keepsDecimals_ = true;
    validator_->setDecimalsKept(true);
}

bool CDoubleEditCtrl::HasTooManyDecimals() const {
    return keepsDecimals_ && HasMoreDecimals(text().trimmed(), decimals_);
}

CIntEditCtrl::CIntEditCtrl(QWidget* parent)
    : QLineEdit(parent), validator_(new CNumberValidator(lower_, upper_, 0, this)) {
    setValidator(validator_);
}

void CIntEditCtrl::Initialize(int value, int lower, int upper) {
    lower_ = std::min(lower, upper);
    upper_ = std::max(lower, upper);
    validator_->setLimits(lower_, upper_, 0);
    SetValue(value);
}

void CIntEditCtrl::SetValue(int value) {
    setText(QString::number(value));
}

bool CIntEditCtrl::GetValue(int& value) const {
    long long v = 0;
    if (!ParseInt(text().trimmed(), v) || v < lower_ || v > upper_) return false;
    value = static_cast<int>(v);
    return true;
}

CDoubleRangeEditCtrl::CDoubleRangeEditCtrl(QWidget* parent) : QLineEdit(parent) {}

void CDoubleRangeEditCtrl::Initialize(double low, double high, double lower, double upper,
                                      unsigned decimals) {
    lower_ = std::min(lower, upper);
    upper_ = std::max(lower, upper);
    decimals_ = static_cast<int>(decimals);
    SetRange(low, high);
}

void CDoubleRangeEditCtrl::SetRange(double low, double high) {
    setText(QCFormat("%.*f-%.*f", decimals_, low, decimals_, high));
}

bool CDoubleRangeEditCtrl::GetRange(double& low, double& high) const {
    const QString t = text().trimmed();
    // The separating '-' is the first one after the first character (the low end may be
    // negative).
    const qsizetype dash = t.indexOf(QLatin1Char('-'), 1);
    if (dash < 0) return false;
    double a = 0.0;
    double b = 0.0;
    if (!ParseNumber(t.left(dash), a) || !ParseNumber(t.mid(dash + 1), b)) return false;
    if (a < lower_ || a > upper_ || b < lower_ || b > upper_ || a > b) return false;
    low = a;
    high = b;
    return true;
}

void CDoubleRangeEditCtrl::SetLimits(double lower, double upper) {
    lower_ = std::min(lower, upper);
    upper_ = std::max(lower, upper);
}

CIntRangeEditCtrl::CIntRangeEditCtrl(QWidget* parent) : QLineEdit(parent) {
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^ *[0-9]* *(- *[0-9]* *)?$")), this));
}

void CIntRangeEditCtrl::Initialize(int first, int last, int lower, int upper) {
    SetLimits(lower, upper);
    SetRange(first, last);
}

void CIntRangeEditCtrl::SetLimits(int lower, int upper) {
    lower_ = std::min(lower, upper);
    upper_ = std::max(lower, upper);
}

void CIntRangeEditCtrl::SetRange(int first, int last) {
    setText(QStringLiteral("%1-%2").arg(first).arg(last));
}

bool CIntRangeEditCtrl::GetRange(int& first, int& last) const {
    const QString t = text().trimmed();
    const qsizetype dash = t.indexOf(QLatin1Char('-'));
    if (dash < 0) return false;
    long long a = 0;
    long long b = 0;
    if (!ParseInt(t.left(dash).trimmed(), a) || !ParseInt(t.mid(dash + 1).trimmed(), b))
        return false;
    if (a < lower_ || a > upper_ || b < lower_ || b > upper_ || a > b) return false;
    first = static_cast<int>(a);
    last = static_cast<int>(b);
    return true;
}

}  // namespace zar
