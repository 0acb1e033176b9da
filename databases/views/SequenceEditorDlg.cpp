/*
 * Builds the sequence editor: a grid of residue buttons, a sequence edit, length and weight
 * labels, and OK, Close and Help. The edit and sequence_ are kept in step through UpdateData,
 * which DoDataExchange maps to edit_. Residue buttons first pull the typed text in, then append
 * their letter. Typing refreshes the labels only. OK upper-cases the text and stores it in the
 * document. It then either calls the owning view or, when there is no view, posts
 * kMsgSequenceChanged to the frame if the Pepmap view is current.
 */
#include "databases/views/SequenceEditorDlg.h"

#include "databases/views/DisulfideBondsDlg.h"

#include "databases/FastaUtilities.h"
#include "databases/SequenceMasses.h"
#include "document/ZarMessages.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameServices.h"
#include "frame/ProgramHelp.h"
#include "frame/grids/GridValidation.h"
#include "platform/controls/EditTextOnly.h"
#include "platform/messages/Messages.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace zar {
namespace {

// With the 21 residues, rows 0 to 2 are full, and the disulfide button lands on row (21 + 6) / 7 =
// 3.
constexpr int kButtonsPerRow = 7;

// The table's order must match kResidueLetters: build() numbers the buttons by table position,
// while OnResidueButton looks the letter up in kResidueLetters.
struct ResidueName {
    char letter;
    const char* tip;
};

constexpr ResidueName kResidueNames[] = {
    {'A', "Add Ala - Alanine to the sequence"},
    {'C', "Add Cys - Cysteine to the sequence"},
    {'D', "Add Asp - Aspartic Acid to the sequence"},
    {'E', "Add Glu - Glutamic Acid to the sequence"},
    {'F', "Add Phe - Phenylalanine to the sequence"},
    {'G', "Add Gly - Glycine to the sequence"},
    {'H', "Add His - Histidine to the sequence"},
    {'I', "Add Ile - Isoleucine to the sequence"},
    {'K', "Add Lys - Lysine to the sequence"},
    {'L', "Add Leu - Leucine to the sequence"},
    {'M', "Add Met - Methionine to the sequence"},
    {'N', "Add Asn - Aspargine to the sequence"},
    {'O', "Add Orn - Ornithine to the sequence"},
    {'P', "Add Pro - Proline to the sequence"},
    {'Q', "Add Gln - Glutamine to the sequence"},
    {'R', "Add Arg - Arginine to the sequence"},
    {'S', "Add Ser - Serine to the sequence"},
    {'T', "Add Thr - Threonine to the sequence"},
    {'V', "Add Val - Valine to the sequence"},
    {'W', "Add Trp - Tryptophan to the sequence"},
    {'Y', "Add Tyr - Tyrosine to the sequence"},
};
// Twenty-one entries for ids 9112..9132, so every button id maps to exactly one letter.
static_assert(std::size(kResidueNames) ==
              CSequenceEditorDlg::kLastResidueId - CSequenceEditorDlg::kFirstResidueId + 1);

}  // namespace

CSequenceEditorDlg::CSequenceEditorDlg(QWidget* parent) : CDialogBase(kTemplateId, parent) {
    build();
}

// Without a view, the mode is forced to kMainWindow whatever was passed, so Mode() matches the
// branch OnOK takes.
CSequenceEditorDlg::CSequenceEditorDlg(CSequenceEditorView* view, SequenceEditorMode mode,
                                       QWidget* parent)
    : CDialogBase(kTemplateId, parent),
      view_(view),
      mode_(view ? mode : SequenceEditorMode::kMainWindow) {
    build();
}

CSequenceEditorDlg::~CSequenceEditorDlg() = default;

void CSequenceEditorDlg::build() {
    setWindowTitle(QStringLiteral("Sequence Editor"));
    auto* layout = new QVBoxLayout(this);

    auto* residues = new QGroupBox(QStringLiteral("Amino Acids:"), this);
    auto* grid = new QGridLayout(residues);
    int k = 0;
    for (const ResidueName& r : kResidueNames) {
        // Ids are given by position: the fourth entry, 'E', gets kFirstResidueId + 3.
        const int id = kFirstResidueId + k;
        auto* button = new QPushButton(QString(QLatin1Char(r.letter)), residues);
        button->setObjectName(QStringLiteral("Residue%1").arg(QLatin1Char(r.letter)));
        button->setFixedWidth(36);
        // No residue button becomes the default on focus, so Enter keeps going to OK.
        button->setAutoDefault(false);
        grid->addWidget(button, k / kButtonsPerRow, k % kButtonsPerRow);
        AddControl(id, button);
        SetToolTipText(id, QString::fromLatin1(r.tip));
        connect(button, &QPushButton::clicked, this, [this, id] { OnResidueButton(id); });
        ++k;
    }
    disulfideButton_ = new QPushButton(QStringLiteral("&Disulfide Bonds..."), residues);
    disulfideButton_->setAutoDefault(false);
    // The row after the last residue row, spanning all seven columns.
    grid->addWidget(disulfideButton_, (k + kButtonsPerRow - 1) / kButtonsPerRow, 0, 1,
                    kButtonsPerRow, Qt::AlignLeft);
    AddControl(kDisulfideBondsId, disulfideButton_);
    SetToolTipText(kDisulfideBondsId, QStringLiteral("Display the Disulfide Bonds dialog"));
    connect(disulfideButton_, &QPushButton::clicked, this, &CSequenceEditorDlg::OnDisulfideBonds);
    layout->addWidget(residues);

    layout->addWidget(new QLabel(QStringLiteral("Sequence:"), this));
    edit_ = new CEditTextOnly(this);
    AcceptOnlyResidues(edit_);
    edit_->setMinimumWidth(380);
    // A protein of any length: the edit's usual limit would cut a long one short.
    edit_->setMaxLength(kSequenceEditLimit);
    AddControl(kSequenceId, edit_);
    SetToolTipText(kSequenceId, QStringLiteral("Enter the protein/peptide sequence"));
    // Typing shows the length and weight of the text as it stands; the sequence is taken on OK.
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) { setLabels(text); });
    layout->addWidget(edit_);

    auto* labels = new QHBoxLayout;
    lengthLabel_ = new QLabel(this);
    weightLabel_ = new QLabel(this);
    // Room for a protein's length and weight, so the texts never wait for the layout.
    lengthLabel_->setMinimumWidth(
        lengthLabel_->fontMetrics().horizontalAdvance(QStringLiteral("Length: 0000000")));
    weightLabel_->setMinimumWidth(
        weightLabel_->fontMetrics().horizontalAdvance(QStringLiteral("Weight: 000000000.00")));
    AddControl(kLengthId, lengthLabel_);
    AddControl(kWeightId, weightLabel_);
    labels->addWidget(lengthLabel_);
    labels->addSpacing(24);
    labels->addWidget(weightLabel_);
    labels->addStretch(1);
    layout->addLayout(labels);
    // The labels read "Length: 0" and "Weight: 0.00" before any sequence is loaded.
    setLabels(QString());

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    QPushButton* close = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    ok->setDefault(true);
    AddControl(1, ok);
    AddControl(2, close);
    AddControl(9, help);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowContextHelp(this, kTemplateId); });
    layout->addWidget(buttons);
    // The button stays hidden until OnInitDialog or ShowDisulfideButton shows it from
    // showDisulfideButton_, which starts false.
    disulfideButton_->setVisible(false);
}

void CSequenceEditorDlg::Create(QWidget* view) {
    (void)view;  // the editor stays a window of its own, owned by the view
    EnsureInitialized();
}

bool CSequenceEditorDlg::OnInitDialog() {
    // With no document, sequence_ keeps whatever it held before.
    if (CZarDoc* doc = CZarDoc::GetDoc()) sequence_ = doc->GetSequence();
    // The stored flag is reapplied so a later initialisation keeps what ShowDisulfideButton set.
    disulfideButton_->setVisible(showDisulfideButton_);
    setLabels(sequence_);
    edit_->setFocus();
    // This pushes sequence_ into the edit once the labels already describe it.
    UpdateData(false);
    return true;
}

void CSequenceEditorDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, edit_, sequence_);
}

// The lookup is case-sensitive, so 'c' gives nullptr and 'C' gives the button at kFirstResidueId +
// 1.
QPushButton* CSequenceEditorDlg::ResidueButton(QChar letter) const {
    const char* at = std::strchr(kResidueLetters, letter.toLatin1());
    // strchr also matches the terminating '\0', so a null letter would point past the last
    // residue; the isNull test turns that case away.
    if (!at || letter.isNull()) return nullptr;
    return qobject_cast<QPushButton*>(
        GetDlgItem(kFirstResidueId + static_cast<int>(at - kResidueLetters)));
}

void CSequenceEditorDlg::ShowDisulfideButton(bool show) {
    showDisulfideButton_ = show;
    disulfideButton_->setVisible(show);
}

void CSequenceEditorDlg::UpdateLengthWeight(const QString& sequence) {
    // The member is set first so that UpdateData(false) copies the new text into the edit.
    sequence_ = sequence;
    setLabels(sequence_);
    UpdateData(false);
    edit_->setFocus();
}

double CSequenceEditorDlg::ComputeSequenceWeight(const QString& sequence) {
    // The empty case returns before the mass table is consulted.
    if (sequence.isEmpty()) return 0.0;
    // Characters beyond Latin-1 become '?', which weighs nothing like them.
    const QByteArray letters = sequence.toLatin1();
    return ProtonatedMass(
        SequenceMassTable::For(true),
        std::string_view(letters.constData(), static_cast<size_t>(letters.size())));
}

void CSequenceEditorDlg::setLabels(const QString& text) {
    if (text.isEmpty()) {
        lengthLabel_->setText(QStringLiteral("Length: 0"));
        weightLabel_->setText(QStringLiteral("Weight: 0.00"));
        return;
    }
    // The length counts QString units, for example "GGK" gives "Length: 3", and the weight is
    // printed with two decimals.
    lengthLabel_->setText(QStringLiteral("Length: %1").arg(text.size()));
    weightLabel_->setText(QStringLiteral("Weight: %1").arg(ComputeSequenceWeight(text), 0, 'f', 2));
}

void CSequenceEditorDlg::OnResidueButton(int id) {
    // Ids outside the residue range do nothing, so a stray id cannot index past kResidueLetters.
    if (id < kFirstResidueId || id > kLastResidueId) return;
    // What was typed since the sequence was last taken stays: the letter goes after it.
    UpdateData(true);
    // For example, id 9115 gives index 3, which is 'E'.
    sequence_ += QLatin1Char(kResidueLetters[id - kFirstResidueId]);
    setLabels(sequence_);
    UpdateData(false);
}

void CSequenceEditorDlg::OnDisulfideBonds() {
    // The button may be hidden while this stays callable, so the flag is checked again here.
    if (!showDisulfideButton_) return;
    UpdateData(true);
    // The bonds dialog always receives the upper-case form, whatever case was typed.
    sequence_ = sequence_.toUpper();
    // The dialog is made once, owned by bonds_, and reused; each click only refreshes its sequence
    // and brings it forward.
    if (!bonds_) {
        bonds_ = std::make_unique<CDisulfideBondsDlg>(this);
        bonds_->Create(this);
    }
    bonds_->SetSequence(sequence_);
    bonds_->show();
    bonds_->raise();
}

void CSequenceEditorDlg::OnOK() {
    // A failed exchange leaves the dialog open and the document untouched.
    if (!UpdateData(true)) return;
    sequence_ = sequence_.toUpper();
    // The edit then shows the upper-case text that is about to be stored.
    UpdateData(false);
    CZarDoc* doc = CZarDoc::GetDoc();
    // With no document, nothing is stored, but the view or frame is still notified.
    if (doc) doc->SetSequence(sequence_);
    if (view_ && mode_ != SequenceEditorMode::kMainWindow) {
        view_->TakeDocumentSequence();
        // Options and Update are enabled only when the stored sequence is non-empty.
        view_->EnableButtons(!sequence_.isEmpty());
    } else if (CFrameServices* frame = CFrameServices::Get();
               frame && frame->CurrentViewType() == ViewType::Pepmap) {
        PostMessage(frame->Window(), kMsgSequenceChanged);
    }
    // For the modeless editor of a view, this closes the window; the view keeps the object for
    // later requests.
    QDialog::accept();
}

}  // namespace zar
