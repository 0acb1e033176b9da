/*
 * Ties a differential and a static modification grid, each in its own group box on a page, to a
 * shared ModificationTables. Until SetUp titles and fills the grids, the tables are the only
 * store. After that, setters write the tables and redisplay the row, reads come from the grid
 * text, and ReadGrids copies every row back. A filling_ counter mutes the Changed signal while the
 * code itself writes cells, so only user edits, presets and Reset All emit it. Right clicks arrive
 * as context-menu messages through event filters and open a menu of presets and Reset All, which
 * acts on the grid that was clicked.
 */
#include "search/views/ModificationGrids.h"

#include "platform/grid/GridWnd.h"
#include "platform/messages/Messages.h"
#include "search/views/ModificationGrid.h"
#include "search/views/TerminalModificationGrid.h"

#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zar {
namespace {

// Interior colours that EnableGrids applies to the whole table of both grids.
const QColor kEnabledInterior(255, 255, 255);
const QColor kDisabledInterior(210, 210, 210);
// Tool tips for the column titles. The mass tip serves the mass column of both grids.
const char* const kResidueHint = "Enter an amino acid (ABCDEFGHIKLMNOPQRSTVWXZY)";
const char* const kMassHint = "Enter the modification value (-57.0 to 1500.0)";

// One context-menu entry: its label and the preset it applies. The array order is the menu order.
struct PresetItem {
    const char* text;
    ModificationPreset preset;
};
const PresetItem kPresets[] = {
    {"Acetylation", ModificationPreset::Acetylation},
    {"Carboxymethylation", ModificationPreset::Carboxymethylation},
    {"Formylation", ModificationPreset::Formylation},
    {"Hydroxylation", ModificationPreset::Hydroxylation},
    {"ICAT (TM)  Reagent", ModificationPreset::IcatReagent},
    {"Methylation", ModificationPreset::Methylation},
    {"Oxidation", ModificationPreset::Oxidation},
    {"Phosphorylation", ModificationPreset::Phosphorylation},
    {"Sulphation", ModificationPreset::Sulphation},
};

// Unreadable text reads as 0.0, so a blank or invalid mass cell yields 0 rather than a failure.
// For example, " 15.995 " is trimmed and read as 15.995, while "abc" gives 0.0.
double ReadMass(const QString& text) {
    double mass = 0.0;
    return ReadGridNumber(text.trimmed(), mass) ? mass : 0.0;
}

}  // namespace

// The object and both group boxes are parented to page, and each grid to its box, so Qt deletes
// them all with the page. The tables are held by reference and must outlive this object.
CModificationGrids::CModificationGrids(ModificationTables& tables, std::function<int()> massType,
                                       QWidget* page, const QString& differentialTitle,
                                       const QString& staticTitle)
    : QObject(page),
      tables_(tables),
      massType_(std::move(massType)),
      differentialBox_(new QGroupBox(differentialTitle, page)),
      staticBox_(new QGroupBox(staticTitle, page)),
      differential_(new CModificationGrid(differentialBox_)),
      static_(new CTerminalModificationGrid(staticBox_)) {
    differential_->setObjectName(QStringLiteral("DiffModificationGrid"));
    static_->setObjectName(QStringLiteral("StaticModificationGrid"));
    // The mass column takes the width the grid has: no sideways scrolling.
    differential_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    static_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Each grid fills its group box through a vertical layout.
    auto* differentialLayout = new QVBoxLayout(differentialBox_);
    differentialLayout->addWidget(differential_);
    // Three rows and the titles, no more.
    differential_->setFixedHeight(differential_->verticalHeader()->defaultSectionSize() *
                                      (ModificationTables::kDifferentialCount + 1) +
                                  2 * differential_->frameWidth() + 4);
    (new QVBoxLayout(staticBox_))->addWidget(static_);
    // Row 0 holds the titles, so table entry i is shown in grid row i + 1. Column 1 holds residues
    // or names, column 2 the mass.
    differential_->SetRowCount(ModificationTables::kDifferentialCount);
    differential_->SetColCount(2);
    static_->SetRowCount(ModificationTables::kStaticCount);
    static_->SetColCount(2);
    // The grids post their right clicks to their parents, the group boxes.
    for (QObject* o : {static_cast<QObject*>(differentialBox_), static_cast<QObject*>(staticBox_),
                       static_cast<QObject*>(differential_), static_cast<QObject*>(static_)}) {
        // Both the boxes and the grids are filtered. Grid resizes refit the mass column, and
        // context-menu messages reach eventFilter.
        o->installEventFilter(this);
    }
    for (CGXGridWnd* grid :
         {static_cast<CGXGridWnd*>(differential_), static_cast<CGXGridWnd*>(static_)}) {
        // Any model change made while filling_ is zero counts as an edit and emits Changed.
        connect(grid->GetModel(), &QAbstractItemModel::dataChanged, this, [this] {
            if (filling_ == 0) emit Changed();
        });
    }
}

CModificationGrids::~CModificationGrids() = default;

// Runs once both grids exist. Until it sets setUp_, setters touch only the tables and reads come
// from them. The title and style writes are inside filling_, so they emit no Changed.
void CModificationGrids::SetUp() {
    ++filling_;
    differential_->SetValueRange(0, 1, QStringLiteral("Amino Acid"));
    differential_->SetValueRange(0, 2, QStringLiteral("Mass"));
    // The title must stay readable where the font is larger than the grid's own.
    differential_->SetColWidth(
        1, std::max(
               kResidueWidth,
               differential_->fontMetrics().horizontalAdvance(QStringLiteral("Amino Acid")) + 12));
    // The mass column starts at the minimum width; FitColumns widens it to the viewport.
    differential_->SetColWidth(2, kColumnMinimum);
    differential_->SetToolTip(0, 1, QString::fromLatin1(kResidueHint));
    differential_->SetToolTip(0, 2, QString::fromLatin1(kMassHint));
    static_->SetValueRange(0, 1, QStringLiteral("Modification"));
    static_->SetValueRange(0, 2, QStringLiteral("Mass"));
    static_->SetColWidth(1, kStaticNameWidth);
    static_->SetColWidth(2, kColumnMinimum);
    // Static names are read-only; only their masses are edited.
    static_->SetStyleRange(CGXRange::cols(1, 1), CGXStyle().setReadOnly(true));
    static_->SetToolTip(0, 2, QString::fromLatin1(kMassHint));
    // The counter returns to its earlier value before the fills, each of which raises it again
    // itself.
    --filling_;
    FillStatic();
    FillDifferential();
    // setUp_ is set only after both grids hold the table values, so grid reads never see unfilled
    // cells.
    setUp_ = true;
    // Reapplies the last recorded enabled state, so an EnableGrids call made before SetUp still
    // holds after it.
    EnableGrids(enabled_);
    // The first fit happens here; later fits are triggered by resize events.
    FitColumns();
}

void CModificationGrids::FillStatic() {
    ++filling_;
    // Repainting is held for the whole loop and released once every static row is written.
    static_->LockUpdate(true);
    for (int i = 0; i < ModificationTables::kStaticCount; ++i) ShowStaticRow(i);
    static_->LockUpdate(false);
    --filling_;
}

void CModificationGrids::FillDifferential() {
    ++filling_;
    for (int i = 0; i < ModificationTables::kDifferentialCount; ++i) ShowDifferentialRow(i);
    --filling_;
}

// Writes the entry's display name and formatted mass into grid row index + 1. The writes are
// muted, so they are not taken as edits.
void CModificationGrids::ShowStaticRow(int index) {
    ++filling_;
    static_->SetValueRange(index + 1, 1,
                           ModificationTables::DisplayName(tables_.GetStaticName(index)));
    static_->SetValueRange(index + 1, 2,
                           ModificationTables::FormatMass(tables_.GetStaticModification(index)));
    --filling_;
}

// The table read needs no muting; only the cell writes are counted in filling_.
void CModificationGrids::ShowDifferentialRow(int index) {
    QString residues;
    double mass = 0.0;
    tables_.GetDifferentialModification(index, residues, mass);
    ++filling_;
    differential_->SetValueRange(index + 1, 1, residues);
    differential_->SetValueRange(index + 1, 2, ModificationTables::FormatMass(mass));
    --filling_;
}

// Indexes out of range are ignored. Before SetUp only the table changes, and the grid shows the
// new value when SetUp fills it.
void CModificationGrids::SetStaticModification(int index, double mass) {
    if (index < 0 || index >= ModificationTables::kStaticCount) return;
    tables_.SetStaticModification(index, mass);
    if (setUp_) ShowStaticRow(index);
}

void CModificationGrids::SetStaticModificationEntry(int index, const QString& name, double mass) {
    if (index < 0 || index >= ModificationTables::kStaticCount) return;
    tables_.SetStaticModificationEntry(index, name, mass);
    if (setUp_) ShowStaticRow(index);
}

// Out of range gives 0.0. Before SetUp the table value is returned; after it, the grid text is, so
// an unsaved edit is seen, and an invalid mass reads as 0.0.
double CModificationGrids::GetStaticModification(int index) const {
    if (index < 0 || index >= ModificationTables::kStaticCount) return 0.0;
    if (!setUp_) return tables_.GetStaticModification(index);
    return ReadMass(static_->GetValueRowCol(index + 1, 2));
}

void CModificationGrids::SetDifferentialModification(int index, const QString& residues,
                                                     double mass) {
    if (index < 0 || index >= ModificationTables::kDifferentialCount) return;
    tables_.SetDifferentialModification(index, residues, mass);
    if (setUp_) ShowDifferentialRow(index);
}

// Copies every grid row back into the tables, with residues trimmed and masses read through
// ReadMass. It does nothing before SetUp.
void CModificationGrids::ReadGrids() {
    if (!setUp_) return;
    for (int i = 0; i < ModificationTables::kDifferentialCount; ++i) {
        tables_.SetDifferentialFromGrid(i, differential_->GetValueRowCol(i + 1, 1).trimmed(),
                                        ReadMass(differential_->GetValueRowCol(i + 1, 2)));
    }
    for (int i = 0; i < ModificationTables::kStaticCount; ++i) {
        // setUp_ is true here, so this reads the grid cell and not the table.
        tables_.SetStaticModification(i, GetStaticModification(i));
    }
}

// Redisplays the tables, which discards unsaved grid edits. It does nothing before SetUp.
void CModificationGrids::RefreshGrids() {
    if (!setUp_) return;
    FillStatic();
    FillDifferential();
}

// Resets both tables. The refill is muted, so no Changed is emitted here, unlike the menu's Reset
// All.
void CModificationGrids::ResetAll() {
    tables_.ResetAll();
    RefreshGrids();
}

// The state is recorded even before SetUp so that SetUp can apply it.
void CModificationGrids::EnableGrids(bool enable) {
    enabled_ = enable;
    for (CGXGridWnd* grid :
         {static_cast<CGXGridWnd*>(differential_), static_cast<CGXGridWnd*>(static_)}) {
        // The recolouring write is muted so it is not taken as a user edit.
        ++filling_;
        grid->SetStyleRange(CGXRange::table(),
                            CGXStyle().setInterior(enable ? kEnabledInterior : kDisabledInterior));
        --filling_;
        grid->setEnabled(enable);
        grid->Redraw();
    }
}

// Adds one action per preset in kPresets order, then a separator and Reset All. Each lambda
// captures its preset by value. The caller owns the returned menu.
std::unique_ptr<QMenu> CModificationGrids::BuildContextMenu(QWidget* parent) {
    auto menu = std::make_unique<QMenu>(parent);
    for (const PresetItem& item : kPresets) {
        const ModificationPreset preset = item.preset;
        menu->addAction(QString::fromLatin1(item.text), this, [this, preset] { OnPreset(preset); });
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Reset All"), this, [this] { OnResetAll(); });
    return menu;
}

// Clicks on any other grid are ignored. The clicked grid is kept in menuGrid_, which the menu
// actions read while exec runs.
void CModificationGrids::ShowContextMenu(CGXGridWnd* grid, const QPoint& globalPos) {
    if (grid != differential_ && grid != static_) return;
    menuGrid_ = grid;
    // exec blocks until the menu closes, and the unique_ptr deletes the menu when this returns.
    std::unique_ptr<QMenu> menu = BuildContextMenu(grid);
    menu->exec(globalPos);
}

// Writes the preset mass into column 2 of the current cell's row, whatever column is current.
// Differential rows 1 to kDifferentialCount are accepted. Static rows are accepted from
// kFirstResidueEntry + 1 to kStaticCount. A current cell in title row 0 is refused, and nothing
// happens when the grid has no current cell.
void CModificationGrids::OnPreset(ModificationPreset preset) {
    if (!menuGrid_) return;
    int row = 0;
    int col = 0;
    if (!menuGrid_->GetCurrentCell(row, col)) return;
    const bool isStatic = menuGrid_ == static_;
    // The terminal rows of the static grid take no residue preset.
    const int firstRow = isStatic ? ModificationTables::kFirstResidueEntry + 1 : 1;
    // The last row equals the entry count because data rows start at grid row 1.
    const int lastRow =
        isStatic ? ModificationTables::kStaticCount : ModificationTables::kDifferentialCount;
    if (row < firstRow || row > lastRow) return;
    // The massType callback selects which preset mass is used; without a callback, 0 is passed.
    const int massType = massType_ ? massType_() : 0;
    // The preset goes into the grid only, unmuted, so dataChanged emits Changed. The tables take
    // it at the next ReadGrids.
    menuGrid_->SetValueRange(
        row, 2, ModificationTables::FormatMass(ModificationTables::PresetMass(preset, massType)));
}

// Resets only the table of the clicked grid and refills it. The refill is muted, so Changed is
// emitted once explicitly. With no remembered grid, nothing happens.
void CModificationGrids::OnResetAll() {
    if (menuGrid_ == static_) {
        tables_.ResetStatic();
        FillStatic();
    } else if (menuGrid_ == differential_) {
        tables_.ResetDifferential();
        FillDifferential();
    } else {
        return;
    }
    emit Changed();
}

// Gives the mass column the viewport width minus the first column and 1 pixel, never less than
// kColumnMinimum. For example, a viewport of 300 with a first column of 120 gives 179, if that is
// above the minimum.
void CModificationGrids::FitColumns() {
    const auto fit = [](CGXGridWnd* grid, int fixedWidth) {
        int width = grid->viewport()->width() - fixedWidth - 1;
        grid->SetColWidth(2, std::max(kColumnMinimum, width));
    };
    fit(static_, static_->GetColWidth(1));
    fit(differential_, differential_->GetColWidth(1));
}

// Resizes refit the columns only after SetUp. The event is not consumed, so the grid still handles
// its own resize.
bool CModificationGrids::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && (watched == static_ || watched == differential_)) {
        if (setUp_) FitColumns();
        return false;
    }
    // Every event other than the message event passes through untouched.
    if (event->type() != MessageEvent::eventType()) return false;
    auto* message = static_cast<MessageEvent*>(event);
    if (message->message() != WM_CONTEXTMENU) return false;
    // wParam carries the grid pointer, which ShowContextMenu checks against the two grids before
    // using it.
    auto* grid = reinterpret_cast<CGXGridWnd*>(message->wParam());
    const auto packed = static_cast<std::uint32_t>(message->lParam());
    // lParam packs the screen x in the low 16 bits and y in the high 16 bits. Each is read as
    // signed, so positions left of or above the origin come out negative: 0xFFFF0010 gives x = 16,
    // y = -1.
    const QPoint pos(static_cast<std::int16_t>(packed & 0xFFFF),
                     static_cast<std::int16_t>((packed >> 16) & 0xFFFF));
    ShowContextMenu(grid, pos);
    // The context-menu message is consumed here.
    return true;
}

}  // namespace zar
