/*
 * Runs the Invalid Parameters choice as a modal dialog. The constructor builds the intro label,
 * three radio buttons and OK/Help, registering each under its control id. OnInitDialog fills in
 * the texts that depend on the file stem and the search label. DoDataExchange moves the checked
 * radio's group id into option_, and OnOK marks the dialog accepted. CInvalidParamsDlgPrompt runs
 * the dialog and turns its result into an InvalidParamsOption, sending confirmations to a message
 * box and reports to the status display.
 */
#include "search/views/InvalidParamsDlg.h"

#include "platform/core/MessageBox.h"
#include "platform/core/Status.h"

#include "frame/ProgramHelp.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zar {

CInvalidParamsDlg::CInvalidParamsDlg(const QString& stem, const QString& label, QWidget* parent)
    : CDialogBase(kInvalidParamsDialogId, parent),
      stem_(stem),
      label_(label),
      intro_(new QLabel(this)),
      options_(new QButtonGroup(this)) {
    setWindowTitle(QString::fromLatin1(kInvalidParamsTitle));
    auto* layout = new QVBoxLayout(this);
    AddControl(kIntroId, intro_);
    layout->addWidget(intro_);

    auto* group = new QGroupBox(QStringLiteral("Options"), this);
    auto* groupLayout = new QVBoxLayout(group);
    // Control ids and option numbers do not follow the same order: the copy choice has the higher
    // id 8788 but is option 0. The group id is the option number, and the control id serves
    // GetDlgItem.
    const struct {
        int id;
        int option;
        QString text;
    } radios[] = {
        {kCopyDefaultId, 0, InvalidParamsCopyOptionText()},
        {kUseDefaultsId, 1, InvalidParamsDefaultsOptionText()},
        {kLeaveFileId, 2, QString()},  // its text names the search: set when shown
    };
    for (const auto& r : radios) {
        auto* radio = new QRadioButton(r.text, group);
        options_->addButton(radio, r.option);
        AddControl(r.id, radio);
        groupLayout->addWidget(radio);
    }
    layout->addWidget(group);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    ok->setDefault(true);
    AddControl(kOkId, ok);
    AddControl(kHelpId, help);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(help, &QPushButton::clicked, this, [this] { ShowContextHelp(this, TemplateId()); });
    layout->addWidget(buttons);
}

bool CInvalidParamsDlg::OnInitDialog() {
    intro_->setText(InvalidParamsIntroText(stem_));
    // The cast holds because the constructor registered kLeaveFileId as a QRadioButton.
    static_cast<QRadioButton*>(GetDlgItem(kLeaveFileId))
        ->setText(InvalidParamsExitOptionText(label_));
    return CDialogBase::OnInitDialog();
}

void CInvalidParamsDlg::DoDataExchange(CDataExchange& dx) {
    if (dx.IsSaving()) {
        // checkedId is -1 when no radio is checked, so max maps that case to option 0.
        option_ = std::max(0, options_->checkedId());
    } else if (QAbstractButton* b = options_->button(option_)) {
        b->setChecked(true);
    }
}

void CInvalidParamsDlg::OnOK() {
    accepted_ = true;
    CDialogBase::OnOK();
}

InvalidParamsOption CInvalidParamsDlgPrompt::ChooseOption(const QString& stem,
                                                          const QString& label) {
    CInvalidParamsDlg dlg(stem, label, parent_);
    dlg.DoModal();
    // Closing without OK, for example with Escape, leaves the file alone whatever radio was
    // checked.
    if (!dlg.WasAccepted()) return InvalidParamsOption::LeaveFile;
    // The number is cast directly, so group ids 0 to 2 must match InvalidParamsOption's values.
    return static_cast<InvalidParamsOption>(dlg.GetOption());
}

bool CInvalidParamsDlgPrompt::Confirm(const QString& question, unsigned style) {
    const int answer = ZarMessageBox(question, style | MB_ICONQUESTION);
    // Both OK and Yes count as consent; Cancel, No or any other answer is false.
    return answer == IDOK || answer == IDYES;
}

void CInvalidParamsDlgPrompt::Tell(const Status& status) {
    ShowStatus(status);
}

}  // namespace zar
