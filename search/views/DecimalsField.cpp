#include "search/views/DecimalsField.h"

#include "platform/controls/DialogBase.h"
#include "platform/controls/NumericEditCtrl.h"
#include "platform/core/Numbers.h"

namespace zar {

namespace {

class CDecimalsValidator : public CNumberValidator {
  public:
    CDecimalsValidator(double lower, double upper, int decimals, QObject* parent)
        : CNumberValidator(lower, upper, decimals, parent), decimals_(decimals) {}

    State validate(QString& input, int& pos) const override {
        const QString text = input.trimmed();
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        if (point >= 0) {
            qsizetype digits = 0;
            for (qsizetype i = point + 1; i < text.size() && text[i].isDigit(); ++i) ++digits;
            if (digits > decimals_) return Invalid;
        }
        // Nor in the exponent form ("1e-5").
        double value = 0.0;
        if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive) && ParseDouble(text, value) &&
            QCFormat("%.*f", decimals_, value).toDouble() != value)
            return Invalid;
        return CNumberValidator::validate(input, pos);
    }

  private:
    int decimals_;
};

}  // namespace

void KeepTypedDecimals(CDoubleEditCtrl& edit) {
    edit.setValidator(new CDecimalsValidator(edit.Lower(), edit.Upper(), edit.Decimals(), &edit));
}

void ExchangeHeldDouble(CDataExchange& dx, CDoubleEditCtrl* edit, double& value) {
    if (edit && dx.IsSaving() && edit->text() == QCFormat("%.*f", edit->Decimals(), value)) return;
    DDX_Double(dx, edit, value);
}

}  // namespace zar
