/*
 * Edits the four configured folders. The constructor reads them from the settings into folders_
 * and builds a label, an edit and a "..." button for each. DoDataExchange moves text between
 * folders_ and the edits. browse puts a picked folder into both. CheckFolders and SaveSettings
 * each first pull the edits back with UpdateData(true): CheckFolders then asks about folders that
 * are not there, and SaveSettings writes all four folders to the settings.
 */
#include "search/views/SorvexDirectoryPage.h"

#include "document/Settings.h"
#include "frame/ProgramHelp.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/gui/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace zar {
namespace {

// One row of the page: the control id of the edit, its label, the control id of the "..." button
// and the folder picker's title.
struct FolderRow {
    int edit;
    const char* label;
    int button;
    const char* pickerTitle;
};

// In the order of the Folder enum, so row i belongs to folders_[i], edits_[i] and buttons_[i].
constexpr FolderRow kRows[] = {
    {8769, "&TurboSORVEX Results:", 8770, "TurboSORVEX Results Directory"},
    {8771, "&Peptide Mapping Results:", 8772, "Peptide Mapping Results Directory"},
    {8773, "&Database:", 8774, "Database Directory"},
    {8775, "&Sequence:", 8776, "Sequence Directory"},
};

QString pickFolder(QWidget* parent, const QString& title, const QString& start) {
    return ChooseFolder(parent, title, start);
}

}  // namespace

CSorvexDirectoryPage::CSorvexDirectoryPage(QWidget* sheet)
    : CPropertyPageBase(8921, QStringLiteral("Zarvik Browser Directories"), sheet),
      picker_(pickFolder) {
    folders_[kSorvexResults] = GetSorvexResultsDirectory();
    folders_[kPeptideResults] = GetPeptideResultsDirectory();
    folders_[kDatabase] = GetDatabaseDirectory();
    folders_[kSequence] = GetSequenceDirectory();
    auto* layout = new QGridLayout(this);
    // Each folder takes two grid rows: the label across both columns on row 2i, then the edit and
    // the button on row 2i+1; the Database folder (i = 2) uses rows 4 and 5.
    for (int i = 0; i < kFolderCount; ++i) {
        auto* label = new QLabel(QString::fromLatin1(kRows[i].label), this);
        edits_[i] = new QLineEdit(this);
        buttons_[i] = new QPushButton(QStringLiteral("..."), this);
        buttons_[i]->setFixedWidth(
            buttons_[i]->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
        label->setBuddy(edits_[i]);
        AddControl(kRows[i].edit, edits_[i]);
        AddControl(kRows[i].button, buttons_[i]);
        layout->addWidget(label, 2 * i, 0, 1, 2);
        layout->addWidget(edits_[i], 2 * i + 1, 0);
        layout->addWidget(buttons_[i], 2 * i + 1, 1);
        connect(buttons_[i], &QPushButton::clicked, this, [this, i] { browse(i); });
    }
    // The stretch row after the last folder (row 8) holds the rows at the top when the page grows
    // taller.
    layout->setRowStretch(2 * kFolderCount, 1);
    edits_[0]->setMinimumWidth(320);
    auto* help =
        new QShortcut(QKeySequence::HelpContents, this, this, &CSorvexDirectoryPage::OnHelp);
    // F1 reaches this page only while the focus is inside it.
    help->setContext(Qt::WidgetWithChildrenShortcut);
}

void CSorvexDirectoryPage::DoDataExchange(CDataExchange& dx) {
    for (int i = 0; i < kFolderCount; ++i) {
        // A folder is shown with "/" whatever separators the settings hold; one the user left
        // as shown is kept as the settings hold it.
        const QString shown = PortablePath(folders_[i]);
        QString text = shown;
        DDX_Text(dx, edits_[i], text);
        // The edit is compared with the shown text, not with the stored one: a stored "C:\Data"
        // shown as "C:/Data" and left alone keeps its backslash.
        if (dx.IsSaving() && text != shown) folders_[i] = text;
    }
}

void CSorvexDirectoryPage::browse(int folder) {
    // An index out of range, or a picker set to empty, does nothing.
    if (folder < 0 || folder >= kFolderCount || !picker_) return;
    // The picker opens on the folder the edit shows.
    const QString chosen = picker_(this, QString::fromLatin1(kRows[folder].pickerTitle),
                                   PortablePath(edits_[folder]->text()));
    // An empty result means the user cancelled, and the folder stays as it was.
    if (chosen.isEmpty()) return;
    folders_[folder] = chosen;
    edits_[folder]->setText(chosen);
}

bool CSorvexDirectoryPage::CheckFolders() {
    // The edits are taken first, so the check sees what the user typed rather than what the page
    // last loaded.
    UpdateData(true);
    for (int i = 0; i < kFolderCount; ++i) {
        const QString folder = PortablePath(folders_[i]);
        // An empty folder is not checked, and neither is one that exists as a directory.
        if (folder.isEmpty() || QFileInfo(folder).isDir()) continue;
        const QString name = FieldName(edits_[i]);
        // A folder that is not there now may be one later (a share not mounted yet): No keeps
        // it as typed.
        const int answer = ZarMessageBox(
            QStringLiteral("%1: the folder\n\n%2\n\ndoes not exist. Do you want to create it?\n\n"
                           "No keeps it as typed; Cancel goes back to it.")
                .arg(name, folder),
            MB_YESNOCANCEL | MB_ICONQUESTION);
        // No leaves the folder as typed and moves on to the next one.
        if (answer == IDNO) continue;
        // Yes goes on only when mkpath makes the folder, including any missing parent folders.
        if (answer == IDYES && QDir().mkpath(folder)) continue;
        // A failed Yes says so and then, like Cancel, goes back to the field.
        if (answer == IDYES)
            ZarMessageBox(QStringLiteral("%1: unable to create the folder\n\n%2").arg(name, folder),
                          MB_OK | MB_ICONEXCLAMATION);
        RevealControl(edits_[i]);
        edits_[i]->setFocus();
        edits_[i]->selectAll();
        return false;
    }
    return true;
}

void CSorvexDirectoryPage::SaveSettings() {
    // Without this step, values typed since the last exchange would not reach the settings.
    UpdateData(true);
    SetSorvexResultsDirectory(folders_[kSorvexResults]);
    SetPeptideResultsDirectory(folders_[kPeptideResults]);
    SetDatabaseDirectory(folders_[kDatabase]);
    SetSequenceDirectory(folders_[kSequence]);
}

void CSorvexDirectoryPage::OnHelp() {
    ShowContextHelp(this, TemplateId());
}

}  // namespace zar
