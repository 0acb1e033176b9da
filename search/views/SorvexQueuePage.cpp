/*
 * Builds the SORVEX Queue page: a run-choice pair (directly or through the queue), three priority
 * buttons and a three-column computer grid. The run choice lives in the model's queue.runChoice,
 * written both on click and by data exchange, and ShowControls derives from it and from the
 * launcher's daemon which controls are enabled. LayoutGrid stretches the last column to fill the
 * viewport, once in OnInitDialog and on every later resize.
 */
#include "search/views/SorvexQueuePage.h"

#include "search/views/SearchLauncher.h"
#include "search/views/SearchPropertySheet.h"

#include "search/views/SorvexQueueGrid.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zar {

CSorvexQueuePage::CSorvexQueuePage(CSearchPropertySheet* sheet)
    : CSearchPageBase(kDialogId, QStringLiteral("SORVEX Queue"), sheet),
      runChoice_(new QButtonGroup(this)),
      priority_(new QButtonGroup(this)) {
    auto* layout = new QVBoxLayout(this);
    auto* run = new QGroupBox(QStringLiteral("Run TurboSORVEX"), this);
    auto* runRow = new QHBoxLayout(run);
    // The radio values 0 and 1 are what the model stores as the run choice; 1 means through the
    // queue, as ShowControls tests.
    runRow->addWidget(NewRadio(kDirectlyId, QStringLiteral("&Directly"), runChoice_, 0, run));
    runRow->addWidget(
        NewRadio(kThroughQueueId, QStringLiteral("&Through SORVEX Queue"), runChoice_, 1, run));
    runRow->addStretch(1);
    // A click writes the model at once rather than waiting for OK, so the priority controls and
    // the grid follow the choice immediately.
    connect(runChoice_, &QButtonGroup::idClicked, this, [this](int id) { OnRunChoiceClicked(id); });

    auto* parameters = new QGroupBox(QStringLiteral("SORVEX Queue Parameters"), this);
    auto* parametersRow = new QHBoxLayout(parameters);
    auto* label = Control(kPriorityLabelId, new QLabel(QStringLiteral("&Priority:"), parameters));
    // Priority values stored in the model: 0 High, 1 Normal, 2 Low.
    auto* high = NewRadio(kHighId, QStringLiteral("H&igh"), priority_, 0, parameters);
    label->setBuddy(high);
    parametersRow->addWidget(label);
    parametersRow->addWidget(high);
    parametersRow->addWidget(
        NewRadio(kNormalId, QStringLiteral("&Normal"), priority_, 1, parameters));
    parametersRow->addWidget(NewRadio(kLowId, QStringLiteral("&Low"), priority_, 2, parameters));
    parametersRow->addStretch(1);

    auto* status = new QGroupBox(QStringLiteral("SORVEX Queue Status"), this);
    auto* statusLayout = new QVBoxLayout(status);
    grid_ = Control(kGridId, new CSorvexQueueGrid(status));
    grid_->setObjectName(QStringLiteral("ComputerGrid"));
    // Row 0 holds the headers of data columns 1 to 3; CSorvexQueueGrid lets only column 1 be
    // edited.
    grid_->SetColCount(3);
    grid_->SetValueRange(0, 1, QStringLiteral("Computer"));
    grid_->SetValueRange(0, 2, QStringLiteral("Status"));
    grid_->SetValueRange(0, 3, QStringLiteral("Searches"));
    statusLayout->addWidget(grid_);

    layout->addWidget(run);
    layout->addWidget(parameters);
    layout->addWidget(status, 1);
}

bool CSorvexQueuePage::OnInitDialog() {
    CSearchPageBase::OnInitDialog();
    ShowControls();
    LayoutGrid();
    return true;
}

void CSorvexQueuePage::DoDataExchange(CDataExchange& dx) {
    ExchangeChoice(dx, runChoice_, Model().queue.runChoice);
    ExchangeChoice(dx, priority_, Model().queue.priority);
}

void CSorvexQueuePage::OnRunChoiceClicked(int choice) {
    Model().queue.runChoice = choice;
    ShowControls();
}

void CSorvexQueuePage::ShowControls() {
    // The queue button depends only on a launcher with a daemon; the priority controls and the
    // grid depend only on the stored run choice.
    const bool daemon = Sheet()->Launcher() && Sheet()->Launcher()->HasSearchDaemon();
    EnableIds({kThroughQueueId}, daemon);
    const bool queue = Model().queue.runChoice == 1;
    EnableIds({kPriorityLabelId, kHighId, kNormalId, kLowId}, queue);
    // For a direct run the whole grid is read-only with a grey interior; through the queue it is
    // editable and white.
    CGXStyle look = CGXStyle().setReadOnly(!queue);
    look.setInterior(queue ? QColor(Qt::white) : QColor::fromRgb(kGreyInterior));
    grid_->SetStyleRange(CGXRange::table(), look);
    grid_->Redraw();
}

void CSorvexQueuePage::LayoutGrid() {
    int used = 0;
    // Sums every column from 1 up to the one before last, column 0 not counted; e.g. a 400-pixel
    // viewport with columns 1 and 2 at 120 and 100 leaves 180 for column 3, while a 120-pixel
    // viewport would give -100 and so the minimum, 50.
    for (int col = 1; col < grid_->GetColCount(); ++col) used += grid_->GetColWidth(col);
    const int rest = grid_->viewport()->width() - used;
    grid_->SetColWidth(grid_->GetColCount(), std::max(kMinimumLastColumn, rest));
    grid_->Redraw();
}

void CSorvexQueuePage::resizeEvent(QResizeEvent* event) {
    CSearchPageBase::resizeEvent(event);
    // Resizes are ignored until the page is initialized; OnInitDialog lays the grid out once
    // itself.
    if (IsInitialized()) LayoutGrid();
}

}  // namespace zar
