/*
 * A separate results window that shows one results view at a time in a stacked widget, with a
 * toolbar of view, print, zoom and help commands and two combo boxes for reading frame and output
 * file. The constructor builds a view for each slot that has a registered maker, and builds the
 * Show Out slot directly. DisplayResult and ShowView route a selected result to the view of its
 * type. updateCommands works out the checked and enabled states after each switch, and the message
 * map passes posted messages only to the view that is shown. Closing only hides the window.
 */
#include "resultviews/views/ResultsWindow.h"

#include "document/ZarMessages.h"
#include "frame/ProgramHelp.h"
#include "frame/ResultsFormView.h"
#include "platform/registry/RegKey.h"
#include "resultviews/views/ShowOutView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QMenu>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace zar {
namespace {

// The key that holds the saved reading-frame list and the last selection, read when the toolbar is
// built.
const char* const kReadingFramesKey = "Software\\Korvath\\Veltrix\\ZarvikBrowser\\Reading frames";
// Used when the key is not valid. Each entry ends with ';', so splitting leaves an empty last
// piece, which ReadingFrameNames drops.
const char* const kDefaultFactorList =
    "1 forward;2 forward;3 forward;1 reverse;2 reverse;3 reverse;";

const char* const kWindowTitle = "TurboSORVEX Results - ";

// One view button on the toolbar: its command id, the view type it selects, the button text and
// tooltip, and the name UpdateTitle adds to the window title when the view has no title of its
// own.
struct ViewCommand {
    int command;
    ResultsViewType type;
    const char* text;
    const char* tip;
    const char* name;  // the view's window title
};

// The toolbar shows the buttons in this order. updateCommands treats two entries apart: 9318,
// which is also checked for ShowOutForEntry, and 9323, which is enabled without a current result
// kind.
const ViewCommand kViewCommands[] = {
    {9316, ResultsViewType::Blast, "Blast", "Display the Blast Results view", "Blast Results"},
    {9317, ResultsViewType::Retrieve, "Retrieve", "Display the Retreive Sequence View",
     "Retrieve Sequence"},
    {9318, ResultsViewType::ShowOut, "Show Out", "Display the Show Out view", "Show Output"},
    {9320, ResultsViewType::DisplayIons, "Ions", "Display the Display Ions View", "Display Ions"},
    {9321, ResultsViewType::Coverage, "Coverage", "Display the Coverage Report View",
     "Consensus Report"},
    {9322, ResultsViewType::SearchInfo, "Search", "Display the General Search Parameters view",
     "Search Parameters"},
    {9323, ResultsViewType::SelectIons, "Select Ions", "Display the Sequence Ions view",
     "Select Ions"},
    {9319, ResultsViewType::Xpress, "XPRESS", "Display the XPRESS Quantitation view", "XPRESS"},
};

// ShowOutForEntry takes the Show Out name. A type with no entry gives an empty string, so the
// title is only the prefix.
QString ViewName(ResultsViewType type) {
    if (type == ResultsViewType::ShowOutForEntry) type = ResultsViewType::ShowOut;
    for (const ViewCommand& c : kViewCommands)
        if (c.type == type) return QString::fromLatin1(c.name);
    return QString();
}

// Maps a type to its index in views_. Both Show Out types share one slot and so one view. Any
// other type, None included, gives -1 and therefore no view.
int SlotOfType(ResultsViewType type) {
    switch (type) {
        case ResultsViewType::Blast:
            return CResultsWindow::kSlotBlast;
        case ResultsViewType::Retrieve:
            return CResultsWindow::kSlotRetrieve;
        case ResultsViewType::ShowOut:
        case ResultsViewType::ShowOutForEntry:
            return CResultsWindow::kSlotShowOut;
        case ResultsViewType::DisplayIons:
            return CResultsWindow::kSlotDisplayIons;
        case ResultsViewType::Coverage:
            return CResultsWindow::kSlotCoverage;
        case ResultsViewType::SearchInfo:
            return CResultsWindow::kSlotSearchInfo;
        case ResultsViewType::SelectIons:
            return CResultsWindow::kSlotSelectIons;
        case ResultsViewType::Xpress:
            return CResultsWindow::kSlotXpress;
        default:
            return -1;
    }
}

// Commands the shown view answers: printing, then zoom, with the view types that have them.
struct PaneCommand {
    int command;
    const char* text;
    const char* tip;
};
// The print command's id, used as its key in actions_ and passed to the shown view's OnCommand.
constexpr int kPrintCommand = 57607;
const PaneCommand kPrintPane = {kPrintCommand, "Print", "Print the shown view"};
const PaneCommand kZoomPanes[] = {
    {9211, "Zoom In Y", "Zoom in on the intensity axis"},
    {9212, "Zoom Out Y", "Zoom out on the intensity axis"},
    {9213, "Normalize", "Show the whole intensity range"},
    {9214, "Zoom In X", "Zoom in on the m/z axis"},
    {9215, "Zoom Out X", "Zoom out on the m/z axis"},
    {9216, "Display All", "Show the whole m/z range"},
    {9217, "Reset Scaling", "Show the whole spectrum"},
};

// Print goes to every type but None. Reset Scaling (9217) goes only to Display Ions and Search
// Info, and each other zoom command also goes to XPRESS. For example, (Xpress, 9211) is true and
// (Xpress, 9217) is false.
bool TypeHasCommand(ResultsViewType type, int command) {
    if (command == kPrintCommand) return type != ResultsViewType::None;
    const bool plot = type == ResultsViewType::DisplayIons || type == ResultsViewType::SearchInfo;
    if (command == 9217) return plot;
    return plot || type == ResultsViewType::Xpress;
}

// Types outside 1..kMaxResultsViewType, such as None, are never put on screen; SelectView and
// ShowView skip them.
bool IsShownType(ResultsViewType type) {
    return ToInt(type) >= 1 && ToInt(type) <= kMaxResultsViewType;
}

// The views whose look-ups translate in the chosen reading frame.
bool ReadsInFrames(ResultsViewType type) {
    return type == ResultsViewType::Blast || type == ResultsViewType::Retrieve ||
           type == ResultsViewType::Coverage;
}

// The view type each slot's maker is registered under.
constexpr ResultsViewType kTypeOfSlot[CResultsWindow::kSlotCount] = {
    ResultsViewType::Blast,      ResultsViewType::Retrieve, ResultsViewType::DisplayIons,
    ResultsViewType::ShowOut,    ResultsViewType::Coverage, ResultsViewType::SearchInfo,
    ResultsViewType::SelectIons, ResultsViewType::Xpress};

}  // namespace

CResultsWindow::CResultsWindow(QWidget* parent) : QMainWindow(parent, Qt::Window) {
    setObjectName(QStringLiteral("ResultsWindow"));
    setWindowTitle(QString::fromLatin1(kWindowTitle));
    resize(880, 540);
    stack_ = new QStackedWidget(this);
    emptyPane_ = new QWidget(stack_);
    stack_->addWidget(emptyPane_);
    setCentralWidget(stack_);
    statusBar();
    createToolBar();
    // A slot whose type has no registered maker stays null. Every lookup through ViewOfType then
    // treats that view as absent, and updateCommands disables its button.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        CResultsFormView* view = nullptr;
        if (slot == kSlotShowOut) {
            view = new CShowOutView(this, stack_);
        } else if (ResultsFormViewMaker maker = FindResultsFormView(kTypeOfSlot[slot])) {
            view = maker(this);
        }
        if (view) {
            // Makers receive the window, so the view is moved into the stack before it is added.
            view->setParent(stack_);
            stack_->addWidget(view);
        }
        views_[static_cast<size_t>(slot)] = view;
    }
    stack_->setCurrentWidget(emptyPane_);
    // Messages and command states are set up only after every slot is filled, because both look
    // views up through views_.
    mapMessages();
    updateCommands();
}

CResultsWindow::~CResultsWindow() = default;

CResultsFormView* CResultsWindow::ViewOfType(ResultsViewType type) const {
    const int slot = SlotOfType(type);
    return slot < 0 ? nullptr : views_[static_cast<size_t>(slot)];
}

CShowOutView* CResultsWindow::ShowOut() const {
    // The constructor always builds the Show Out slot as a CShowOutView, which is what this cast
    // relies on.
    return static_cast<CShowOutView*>(views_[kSlotShowOut]);
}

QAction* CResultsWindow::Action(int command) const {
    // A linear search over the toolbar actions; an id that was never registered gives null.
    for (const auto& [id, action] : actions_)
        if (id == command) return action;
    return nullptr;
}

void CResultsWindow::createToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("Results"));
    bar->setObjectName(QStringLiteral("ResultsToolBar"));
    // Close goes through closeEvent, which only hides the window.
    QAction* close = bar->addAction(QStringLiteral("Close"), this, [this] { this->close(); });
    actions_.push_back({9329, close});
    // Print and the zoom commands share this helper: each one passes its id to OnViewPaneCommand
    // and is recorded in actions_, so updateCommands can enable it for the shown view.
    const auto addPaneCommand = [this](QWidget* to, const PaneCommand& c) {
        QAction* a = new QAction(QString::fromLatin1(c.text), to);
        a->setToolTip(QString::fromLatin1(c.tip));
        const int command = c.command;
        connect(a, &QAction::triggered, this, [this, command] { OnViewPaneCommand(command); });
        to->addAction(a);
        actions_.push_back({c.command, a});
    };
    addPaneCommand(bar, kPrintPane);
    bar->addSeparator();
    for (const ViewCommand& c : kViewCommands) {
        QAction* a = bar->addAction(QString::fromLatin1(c.text));
        a->setToolTip(QString::fromLatin1(c.tip));
        // Checkable, so that the button of the shown view appears pressed; updateCommands sets the
        // check state from shownType_.
        a->setCheckable(true);
        const int command = c.command;
        connect(a, &QAction::triggered, this, [this, command] { OnViewCommand(command); });
        actions_.push_back({c.command, a});
    }
    bar->addSeparator();
    // The zoom commands under one button keep the bar short enough for the combos.
    auto* zoom = new QToolButton(bar);
    zoom->setText(QStringLiteral("Zoom"));
    zoom->setObjectName(QStringLiteral("ZoomButton"));
    zoom->setPopupMode(QToolButton::InstantPopup);
    auto* zoomMenu = new QMenu(zoom);
    for (const PaneCommand& c : kZoomPanes) addPaneCommand(zoomMenu, c);
    zoom->setMenu(zoomMenu);
    zoomButton_ = zoom;
    bar->addWidget(zoom);
    bar->addSeparator();
    QAction* help = bar->addAction(QStringLiteral("Help"), this,
                                   [this] { ShowContextHelp(this, kHelpContext); });
    help->setToolTip(QStringLiteral("Help on the results window"));
    actions_.push_back({kHelpCommand, help});
    readingFrames_ = new QComboBox(bar);
    readingFrames_->setObjectName(QStringLiteral("ReadingFrames"));
    readingFrames_->setMinimumWidth(80);
    bar->addWidget(readingFrames_);
    outputFiles_ = new QComboBox(bar);
    outputFiles_->setObjectName(QStringLiteral("OutputFiles"));
    outputFiles_->setMinimumWidth(80);
    // The action from addWidget is kept so that the output-file box can be hidden, not only
    // disabled, while it has no entries.
    outputFilesItem_ = bar->addWidget(outputFiles_);
    // The output-file list starts empty, so this hides its box at once.
    showOutputFiles();
    fillReadingFrames();
    connect(readingFrames_, &QComboBox::activated, this, &CResultsWindow::OnReadingFrameChanged);
    connect(outputFiles_, &QComboBox::activated, this, &CResultsWindow::OnOutputFileChanged);
}

// The default list gives the six frame names once the empty piece after the last ';' is removed.
// An empty list gives one empty piece and so no names.
QStringList CResultsWindow::ReadingFrameNames(const QString& factorList) {
    QStringList names = factorList.split(QLatin1Char(';'));
    names.removeLast();  // the text after the last ';' is no entry
    return names;
}

void CResultsWindow::fillReadingFrames() {
    QString list = QString::fromLatin1(kDefaultFactorList);
    int last = 0;
    const RegKey key(RegRoot::CurrentUser, QString::fromLatin1(kReadingFramesKey), false);
    // When the key is not valid, the default list and the first entry stay.
    if (key.isValid()) {
        key.readString(QStringLiteral("FactorList"), list);
        key.readInt(QStringLiteral("LastSelection"), last);
    }
    const QStringList names = ReadingFrameNames(list);
    readingFrames_->clear();
    // Entries are cut to 10 characters for display only; OnReadingFrameChanged uses the index, not
    // the text.
    for (const QString& name : names) readingFrames_->addItem(name.left(10));
    // A saved selection outside the list, for example 7 with six names, falls back to the first
    // entry.
    readingFrames_->setCurrentIndex(last >= 0 && last < names.size() ? last : 0);
}

void CResultsWindow::DisplayResult(const SelectedResult& item) {
    // Only the reading frame is kept from the previous item, so a new result keeps the frame the
    // user chose in the combo.
    currentKind_ = item.kind;
    const int frame = stored_.readingFrame;
    stored_ = item;
    stored_.readingFrame = frame;
    // With display 0 the result is only recorded; the Select Ions view is still brought up, but it
    // gets no data.
    if (item.display == 0) {
        if (item.viewType == ResultsViewType::SelectIons) SelectView(ResultsViewType::SelectIons);
    } else {
        ShowView(item.viewType);
    }
    updateCommands();
}

void CResultsWindow::ShowView(ResultsViewType type) {
    // The type is stored even when nothing is shown, so that a later display uses it.
    stored_.viewType = type;
    if (stored_.display == 0) {
        if (type == ResultsViewType::SelectIons) SelectView(ResultsViewType::SelectIons);
        return;
    }
    if (!IsShownType(type)) return;
    SelectView(type);
    // Views get a copy, so changes they make to it do not reach stored_.
    const SelectedResult copy = stored_;
    if (type == ResultsViewType::ShowOut) {
        ShowOut()->ShowOut(copy);
    } else if (type == ResultsViewType::ShowOutForEntry) {
        ShowOut()->ShowOutForEntry(copy.kind, copy.entryIndex);
    } else if (CResultsFormView* view = ViewOfType(type)) {
        view->Display(copy);
    }
}

void CResultsWindow::SelectView(ResultsViewType type) {
    // Switching away from a shown view hides it and falls back to the empty pane before the new
    // view is chosen.
    if (IsShownType(shownType_) && shownType_ != type) {
        if (CResultsFormView* old = ViewOfType(shownType_)) old->hide();
        stack_->setCurrentWidget(emptyPane_);
    }
    shownType_ = type;
    // A type that is not shown is still recorded in shownType_, so the pane commands then find no
    // view.
    if (!IsShownType(type)) return;
    CResultsFormView* view = ViewOfType(type);
    // A type that has a slot but no built view shows the empty pane and titles the window with the
    // view's name.
    if (!view) {
        stack_->setCurrentWidget(emptyPane_);
        UpdateTitle();
        return;
    }
    // OnInitialUpdate runs on every selection, not only on the first.
    view->OnInitialUpdate();
    stack_->setCurrentWidget(view);
    view->show();
    view->setFocus();
    UpdateTitle();
    updateCommands();
}

void CResultsWindow::OnViewCommand(int command) {
    for (const ViewCommand& c : kViewCommands) {
        if (c.command != command) continue;
        SelectView(c.type);
        // When there is a result to display, the chosen view is filled with it at once; otherwise
        // the button only switches panes.
        if (stored_.display == 1) ShowView(shownType_);
        break;
    }
    updateCommands();
}

bool CResultsWindow::shownViewAnswers(int command) const {
    const CResultsFormView* shown = ViewOfType(shownType_);
    // A pane command reaches the view only when its type has the command and the view itself
    // reports it enabled.
    return shown && TypeHasCommand(shownType_, command) && shown->IsCommandEnabled(command);
}

void CResultsWindow::OnViewPaneCommand(int command) {
    if (shownViewAnswers(command)) ViewOfType(shownType_)->OnCommand(command);
    updateCommands();
}

void CResultsWindow::updateCommands() {
    for (const ViewCommand& c : kViewCommands) {
        QAction* a = Action(c.command);
        if (!a) continue;
        const bool checked = c.command == 9318 ? (shownType_ == ResultsViewType::ShowOut ||
                                                  shownType_ == ResultsViewType::ShowOutForEntry)
                                               : shownType_ == c.type;
        a->setChecked(checked);
        // A page that no part of the program provides is not offered.
        a->setEnabled(ViewOfType(c.type) &&
                      (c.command == 9323 || currentKind_ != ResultKind::None));
    }
    // The zoom button stays enabled while at least one of its menu commands is enabled.
    bool anyZoom = false;
    for (const PaneCommand& c : kZoomPanes)
        if (QAction* a = Action(c.command)) {
            a->setEnabled(shownViewAnswers(c.command));
            anyZoom = anyZoom || a->isEnabled();
        }
    if (zoomButton_) zoomButton_->setEnabled(anyZoom);
    if (QAction* print = Action(kPrintCommand)) print->setEnabled(shownViewAnswers(kPrintCommand));
    // The reading-frame box needs both the last enable message and a shown view that reads in
    // frames; the message handler alone sets it from the message only.
    readingFrames_->setEnabled(readingFrameEnable_ != 0 && ReadsInFrames(shownType_));
    // Output files apply only to Show Out for one entry; this replaces the state set by
    // kMsgOutputFileEnable.
    outputFiles_->setEnabled(shownType_ == ResultsViewType::ShowOutForEntry);
}

void CResultsWindow::ResetToolBarCombo() {
    outputFiles_->clear();
    showOutputFiles();
}

void CResultsWindow::showOutputFiles() {
    // An empty list offers nothing: the bar (and its overflow) shows no empty box for it.
    if (outputFilesItem_) outputFilesItem_->setVisible(outputFiles_->count() > 0);
}

// Each item stores its hit number as data, which OnOutputFileChanged reads back. A selected hit
// that is not in the list leaves the first item current, and with duplicates the last match is
// chosen.
void CResultsWindow::FillToolBarCombo(const std::vector<HitNumber>& hits, HitNumber selected) {
    outputFiles_->clear();
    int select = 0;
    for (size_t i = 0; i < hits.size(); ++i) {
        outputFiles_->addItem(QString::number(hits[i].value()), hits[i].value());
        if (hits[i] == selected) select = static_cast<int>(i);
    }
    if (!hits.empty()) outputFiles_->setCurrentIndex(select);
    showOutputFiles();
}

// A shown view keeps the title itself. Only without a view does the name go to the window, and an
// empty name restores the bare prefix.
void CResultsWindow::SetTitle(const QString& name) {
    if (CResultsFormView* view = ViewOfType(shownType_)) {
        view->SetTitle(name);
        return;
    }
    setWindowTitle(name.isEmpty() ? QString::fromLatin1(kWindowTitle) : name);
}

// For example, with Search Info shown and no view title, the window reads the prefix followed by
// Search Parameters.
void CResultsWindow::UpdateTitle() {
    const CResultsFormView* view = ViewOfType(shownType_);
    if (view && !view->Title().isEmpty())
        setWindowTitle(view->Title());
    else
        setWindowTitle(QString::fromLatin1(kWindowTitle) + ViewName(shownType_));
}

// Keeps the window, frame included, inside the available area of the main window's screen, or of
// its own screen when there is no main window.
void CResultsWindow::KeepInsideScreen() {
    QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* screen = main ? main->screen() : this->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The frame around the window, as far as the window system has told it.
    const QMargins frame(geometry().left() - frameGeometry().left(),
                         geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(),
                         frameGeometry().bottom() - geometry().bottom());
    // The available area shrunk by the frame margins is where the client geometry may lie, so the
    // frame stays on screen as well.
    const QRect inner = area.marginsRemoved(frame);
    QRect r = geometry();
    // The first time it opens over the middle of the main window.
    if (!placed_ && main) r.moveCenter(main->geometry().center());
    placed_ = true;
    // The size is capped first so the clamps below have a valid range. For example, an inner left
    // of 0, an inner right of 1919 and a width of 880 limit the left edge to 0..1040.
    r.setWidth(std::min(r.width(), inner.width()));
    r.setHeight(std::min(r.height(), inner.height()));
    r.moveLeft(std::clamp(r.left(), inner.left(), inner.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), inner.top(), inner.bottom() - r.height() + 1));
    if (r != geometry()) setGeometry(r);
}

void CResultsWindow::OnReadingFrameChanged(int index) {
    // Combo index 0 is frame 1, so readingFrame_ counts from 1.
    readingFrame_ = index + 1;
    stored_.readingFrame = readingFrame_;
    if (ReadsInFrames(shownType_)) {
        if (CResultsFormView* view = ViewOfType(shownType_)) view->ReadingFrameChanged(stored_);
    }
}

void CResultsWindow::OnOutputFileChanged(int index) {
    if (shownType_ != ResultsViewType::ShowOutForEntry || index < 0) return;
    // The hit is taken from the item's data, not from its text.
    const HitNumber hit(outputFiles_->itemData(index).toInt());
    ShowOut()->FillFromOutFile(currentKind_, hit, 1);
}

void CResultsWindow::mapMessages() {
    MessageMap& m = messages_;
    // A message reaches a view only while it is the shown one; a message for a hidden view is
    // dropped.
    auto shown = [this](ResultsViewType type) {
        return shownType_ == type ? ViewOfType(type) : nullptr;
    };
    m.on(kMsgSequenceRecord, [shown](const Message& msg) {
        if (CResultsFormView* v = shown(ResultsViewType::Retrieve))
            v->SetSequenceRecord(msg.wParam);
        else if (CResultsFormView* v = shown(ResultsViewType::Coverage))
            v->SetSequenceRecord(msg.wParam);
        return 0;
    });
    m.on(kMsgSequencePeptide, [shown](const Message& msg) {
        if (CResultsFormView* v = shown(ResultsViewType::Retrieve)) v->ShowPeptide(msg.wParam);
        return 0;
    });
    m.on(kMsgSequenceCoverage, [shown](const Message& msg) {
        if (CResultsFormView* v = shown(ResultsViewType::Coverage)) v->ShowCoverage(msg.wParam);
        return 0;
    });
    // An lParam of 1 goes only to Coverage. Any other value goes to the first shown view of
    // Retrieve, Coverage and Display Ions.
    m.on(kMsgRowCount, [shown](const Message& msg) {
        CResultsFormView* v = nullptr;
        if (msg.lParam == 1) {
            v = shown(ResultsViewType::Coverage);
        } else {
            v = shown(ResultsViewType::Retrieve);
            if (!v) v = shown(ResultsViewType::Coverage);
            if (!v) v = shown(ResultsViewType::DisplayIons);
        }
        if (v) v->SetRowCount(msg.wParam, msg.lParam);
        return 0;
    });
    // These handlers record the state and switch the box at once; updateCommands later combines
    // the reading-frame state with the shown view type.
    m.on(kMsgReadingFrameEnable, [this](const Message& msg) {
        readingFrameEnable_ = static_cast<int>(msg.wParam);
        readingFrames_->setEnabled(readingFrameEnable_ != 0);
        return 0;
    });
    m.on(kMsgOutputFileEnable, [this](const Message& msg) {
        outputFileEnable_ = static_cast<int>(msg.wParam);
        outputFiles_->setEnabled(outputFileEnable_ != 0);
        return 0;
    });
    m.on(kMsgIonsValue, [shown](const Message& msg) {
        if (CResultsFormView* v = shown(ResultsViewType::DisplayIons))
            v->SetIonsValue(static_cast<double>(msg.wParam));
        return 0;
    });
    m.on(kMsgIonsMassList, [shown](const Message& msg) {
        if (CResultsFormView* v = shown(ResultsViewType::DisplayIons))
            v->SetMassList(msg.wParam, msg.lParam);
        return 0;
    });
    // wParam carries the address of a view. Only the Blast, Coverage or Retrieve view that matches
    // it takes the result, and its search is deleted even when no payload came.
    m.on(kMsgDatabaseSearchEnded, [this](const Message& msg) {
        for (Slot slot : {kSlotBlast, kSlotCoverage, kSlotRetrieve}) {
            CResultsFormView* v = views_[slot];
            if (!v || reinterpret_cast<WPARAM>(v) != msg.wParam) continue;
            if (msg.payload) v->TakeSearchResult(*msg.payload);
            v->DeleteSearch();
        }
        return 0;
    });
    // Only the Coverage view named by wParam updates; a message naming any other view is ignored.
    m.on(kMsgCoverageUpdate, [this](const Message& msg) {
        CResultsFormView* v = views_[kSlotCoverage];
        if (v && reinterpret_cast<WPARAM>(v) == msg.wParam) v->UpdateData();
        return 0;
    });
}

bool CResultsWindow::event(QEvent* e) {
    // Posted messages are handled before Qt's own processing; every other event falls through to
    // the base class.
    if (messages_.handleEvent(e)) return true;
    return QMainWindow::event(e);
}

void CResultsWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Runs after the base class, so the window is placed from its geometry once shown.
    KeepInsideScreen();
}

void CResultsWindow::closeEvent(QCloseEvent* e) {
    // The window lives as long as the document: closing only hides it.
    e->ignore();
    hide();
    // The main window is raised and activated so that the user returns to it after the results
    // window hides.
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) {
        main->raise();
        main->activateWindow();
    }
}

}  // namespace zar
