// The main window's menus, tool bar and commands with their enabling rules.

#include "app/MainFrame.h"

#include "app/ZarApp.h"
#include "document/MassmapResults.h"
#include "document/MultiConsensusResults.h"
#include "document/Settings.h"
#include "document/SorvexResults.h"
#include "document/hub/ZarDoc.h"
#include "frame/ProgramHelp.h"
#include "frame/SplitterViews.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/gui/Shell.h"

#include <QAction>
#include <QFileInfo>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace zar {
namespace {

// One row of the command table: the command id, its menu text (the character after & is the
// mnemonic) and a key sequence string, or null when the command has no shortcut. createActions
// turns each row into one QAction stored in actions_ under that id.
struct CommandSpec {
    int id;
    const char* text;
    const char* shortcut;
};

// Menu texts of the commands, as the menus show them.
const CommandSpec kCommands[] = {
    {ID_FILE_NEW, "&New", "Ctrl+N"},
    {ID_FILE_OPEN, "&Open...", "Ctrl+O"},
    {ID_OPEN_SORVEX_RESULTS, "Open TurboSORVEX &Results...", nullptr},
    {ID_OPEN_MASSMAP_RESULTS, "Open Peptide &Mapping Results...", nullptr},
    {ID_OPEN_MULTIPLE_RESULTS, "Open M&ultiple Results...", nullptr},
    {ID_OPEN_SEQUENCE_FILE, "Open &Sequence File...", nullptr},
    {ID_SAVE_SEQUENCE_FILE, "Sa&ve Sequence File...", nullptr},
    {ID_FILE_PAGE_SETUP, "Pa&ge Setup...", nullptr},
    {ID_FILE_PAGE_HEADER_FOOTER, "Page &Header and Footer...", nullptr},
    {ID_FILE_PRINT, "&Print...", "Ctrl+P"},
    {ID_APP_EXIT, "E&xit", nullptr},
    {ID_VIEW_GENERAL_TRACE, "&General Trace Display", nullptr},
    {ID_VIEW_SORVEX_SUMMARY, "T&urboSorvex Summary", nullptr},
    {ID_VIEW_ZARMASS, "&ZARMASS Results", nullptr},
    {ID_VIEW_DENOVO, "&Denovo Sequencing", nullptr},
    {ID_VIEW_PEPMATCH, "&Pepmatch Results", nullptr},
    {ID_VIEW_PEPMAP, "P&epmap Results", nullptr},
    {ID_VIEW_MASSMAP, "Peptide &Mapping", nullptr},
    {ID_VIEW_MULTI_CONSENSUS, "Multiple &File Consensus", nullptr},
    {ID_VIEW_TOOLBAR, "&Toolbar", nullptr},
    {ID_VIEW_STATUS_BAR, "&Status Bar", nullptr},
    {ID_RESULTS_WINDOW, "Display TurboSORVEX Results Window", nullptr},
    {ID_ANNOTATE_ADD_TEXT, "Add &Text...", nullptr},
    {ID_ANNOTATE_CLEAR_ALL, "Clear &All", nullptr},
    {ID_DISPLAY_OPTIONS, "&Options...", nullptr},
    {ID_ZOOM_IN_Y, "&Zoom In Y", nullptr},
    {ID_ZOOM_OUT_Y, "Zoom &Out Y", nullptr},
    {ID_NORMALIZE, "&Normalize", nullptr},
    {ID_ZOOM_IN_X, "Zoom In &X", nullptr},
    {ID_ZOOM_OUT_X, "Zoo&m Out X", nullptr},
    {ID_DISPLAY_ALL, "&Display All", nullptr},
    {ID_RESET_SCALING, "Reset &Scaling", nullptr},
    {ID_OPTIONS_CONFIGURATION, "&Configuration...", nullptr},
    {ID_OPTIONS_DISPLAY, "&Display...", nullptr},
    {ID_ACTION_ZARMASS, "&ZARMASS Calculation and Deconvolution...", nullptr},
    {ID_ACTION_SORVEX_DTA, "TurboSORVEX &Dta...", nullptr},
    {ID_ACTION_SORVEX_SEARCH, "TurboSORVEX &Search...", nullptr},
    {ID_ACTION_DENOVO, "De&Novo...", nullptr},
    {ID_ACTION_PEPTIDE_MAPPING, "&Peptide Mapping...", nullptr},
    {ID_ACTION_XPRESS, "&XPRESS...", nullptr},
    {ID_TOOLS_DB_INDEXER, "Fasta &Database Indexer...", nullptr},
    {ID_TOOLS_DB_UTILITIES, "Fasta Database &Utilities...", nullptr},
    {ID_TOOLS_FASTA_INDEX, "Fasta &Index...", nullptr},
    {ID_TOOLS_ENZYME_EDITOR, "&Enzyme Editor...", nullptr},
    {ID_TOOLS_SEQUENCE_CALCULATOR, "Sequence &Calculator...", nullptr},
    {ID_TOOLS_SEQUENCE_EDITOR, "&Sequence Editor...", nullptr},
    {ID_TOOLS_DATABASE_MANAGER, "Database &Manager...", nullptr},
    {ID_TOOLS_SORVEX_QUEUE, "SORVEX &Queue...", nullptr},
    {ID_TOOLS_SORVEX_BROWSER, "SORVEX &Browser...", nullptr},
    {ID_HELP_PROGRAM, "Zarvik Browser &Help", "F1"},
    {ID_HELP_INDEX, "Zarvik Browser &Contents and Index", nullptr},
    {ID_HELP_DATA_SYSTEM, "Veltrix Contents and &Index", nullptr},
    {ID_HELP_HOW_TO_DATA_SYSTEM, "How to Use &Veltrix Help", nullptr},
    {ID_HELP_USING, "&How to Use Online Help", nullptr},
    {ID_APP_ABOUT, "&About Zarvik Browser...", nullptr},
    {ID_HELP_CONTENTS_TOOLBAR, "Help Contents", nullptr},
};

// Commands the active view answers.
constexpr int kViewAnsweredCommands[] = {ID_FILE_PRINT,   ID_FILE_PAGE_HEADER_FOOTER,
                                         ID_ZOOM_IN_Y,    ID_ZOOM_OUT_Y,
                                         ID_NORMALIZE,    ID_ZOOM_IN_X,
                                         ID_ZOOM_OUT_X,   ID_DISPLAY_ALL,
                                         ID_RESET_SCALING};

// Linear search over the nine ids the active view answers. commandEnabled asks the view whether
// such a command is enabled, and RunCommand hands it to the view's OnViewCommand instead of
// handling it in the frame.
bool isViewAnswered(int id) {
    return std::find(std::begin(kViewAnsweredCommands), std::end(kViewAnsweredCommands), id) !=
           std::end(kViewAnsweredCommands);
}

// View commands and the view type each shows.
const std::pair<int, ViewType> kViewCommands[] = {
    {ID_VIEW_GENERAL_TRACE, ViewType::Plot}, {ID_VIEW_SORVEX_SUMMARY, ViewType::Summary},
    {ID_VIEW_ZARMASS, ViewType::Zarmass},    {ID_VIEW_DENOVO, ViewType::Denovo},
    {ID_VIEW_PEPMATCH, ViewType::Pepmatch},  {ID_VIEW_PEPMAP, ViewType::Pepmap},
    {ID_VIEW_MASSMAP, ViewType::Massmap},    {ID_VIEW_MULTI_CONSENSUS, ViewType::MultiConsensus},
};

// A small tool-bar picture: a coloured tile with a short label.
QIcon tileIcon(const QString& label, const QColor& colour) {
    // 24 by 24 pixels matches the icon size createToolBar sets, so the tile is not scaled. The
    // transparent fill keeps the corners outside the rounded rectangle see-through.
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    // The outline is the fill colour darkened by a factor of 1.4, so each tile gets a border of
    // its own hue.
    p.setPen(colour.darker(140));
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
    QFont f = p.font();
    f.setBold(true);
    // Two-character labels such as "Y+", "PM" or "Pr" get 10-pixel text so they fit inside the
    // 21-pixel tile. A single letter gets 13 pixels.
    f.setPixelSize(label.size() > 1 ? 10 : 13);
    p.setFont(f);
    p.setPen(Qt::white);
    // The label is centred on the whole 24-pixel square, which has the same centre as the tile
    // inset by 1.5 pixels on each side.
    p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, label);
    return QIcon(pixmap);
}

// A program file that lies in this program's own directory. commandEnabled checks that the file
// exists before enabling a command, and RunCommand starts it.
QString programFile(const char* name) {
    return JoinPath(PortablePath(GetProgramDirectory()), QString::fromLatin1(name));
}

}  // namespace

// Reverse lookup from a View menu command to the layout it shows, made by scanning kViewCommands.
// Any other id gives None; for example, ID_VIEW_TOOLBAR is not in the table and yields
// ViewType::None.
ViewType CMainFrame::ViewTypeOfCommand(int id) {
    for (const auto& [command, type] : kViewCommands)
        if (command == id) return type;
    return ViewType::None;
}

// Makes one QAction per kCommands row, parented to the frame. Every trigger, whether from a menu,
// the tool bar or a shortcut, ends in RunCommand with the row's id, so all three share one path
// and one set of enabling checks. This must run before createMenus and createToolBar, which fetch
// the actions by id. Each id used below must also appear in kCommands.
void CMainFrame::createActions() {
    for (const CommandSpec& c : kCommands) {
        auto* a = new QAction(QString::fromLatin1(c.text), this);
        if (c.shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(c.shortcut)));
        a->setData(c.id);
        const int id = c.id;
        // The id is copied into the lambda so that each action keeps its own command after the
        // loop variable moves on.
        connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
        actions_.insert(c.id, a);
    }
    // View commands are made checkable so that UpdateCommandUI can tick the one whose layout is on
    // screen.
    for (const auto& [id, type] : kViewCommands) actions_[id]->setCheckable(true);
    QStyle* st = style();
    actions_[ID_FILE_NEW]->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    actions_[ID_FILE_OPEN]->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    actions_[ID_SAVE_SEQUENCE_FILE]->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    actions_[ID_HELP_CONTENTS_TOOLBAR]->setIcon(st->standardIcon(QStyle::SP_DialogHelpButton));
    // Commands that get no standard style icon get a drawn tile instead. Both Open TurboSORVEX
    // Results and Reset Scaling are labelled "R"; they differ only in colour (blue versus slate).
    const struct {
        int id;
        const char* label;
        QColor colour;
    } tiles[] = {
        {ID_OPEN_SORVEX_RESULTS, "R", QColor(40, 110, 170)},
        {ID_OPEN_MASSMAP_RESULTS, "M", QColor(40, 110, 170)},
        {ID_FILE_PRINT, "Pr", QColor(90, 90, 90)},
        {ID_VIEW_GENERAL_TRACE, "T", QColor(200, 120, 30)},
        {ID_VIEW_SORVEX_SUMMARY, "S", QColor(30, 140, 90)},
        {ID_VIEW_ZARMASS, "Z", QColor(150, 60, 150)},
        {ID_VIEW_DENOVO, "D", QColor(170, 70, 60)},
        {ID_VIEW_MASSMAP, "PM", QColor(30, 140, 90)},
        {ID_VIEW_PEPMATCH, "Pm", QColor(170, 70, 60)},
        {ID_VIEW_PEPMAP, "Pp", QColor(150, 60, 150)},
        {ID_VIEW_MULTI_CONSENSUS, "C", QColor(30, 140, 90)},
        {ID_RESULTS_WINDOW, "W", QColor(40, 110, 170)},
        {ID_ZOOM_IN_Y, "Y+", QColor(70, 90, 120)},
        {ID_ZOOM_OUT_Y, "Y-", QColor(70, 90, 120)},
        {ID_NORMALIZE, "N", QColor(70, 90, 120)},
        {ID_ZOOM_IN_X, "X+", QColor(70, 90, 120)},
        {ID_ZOOM_OUT_X, "X-", QColor(70, 90, 120)},
        {ID_DISPLAY_ALL, "A", QColor(70, 90, 120)},
        {ID_RESET_SCALING, "R", QColor(70, 90, 120)},
    };
    for (const auto& t : tiles)
        actions_[t.id]->setIcon(tileIcon(QString::fromLatin1(t.label), t.colour));
    // The tool bar and the status bar are both visible when the frame starts, so their commands
    // start checked. UpdateCommandUI later copies the real visibility back into these checks.
    actions_[ID_VIEW_TOOLBAR]->setCheckable(true);
    actions_[ID_VIEW_STATUS_BAR]->setCheckable(true);
    actions_[ID_VIEW_TOOLBAR]->setChecked(true);
    actions_[ID_VIEW_STATUS_BAR]->setChecked(true);
}

// In every id list below, 0 stands for a separator, so no command may use 0 as its id.
void CMainFrame::createMenus() {
    auto add = [this](QMenu* menu, std::initializer_list<int> ids) {
        for (int id : ids) {
            if (id == 0)
                menu->addSeparator();
            else
                menu->addAction(actions_.value(id));
        }
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    add(file, {ID_FILE_NEW, ID_FILE_OPEN, ID_OPEN_SORVEX_RESULTS, ID_OPEN_MASSMAP_RESULTS,
               ID_OPEN_MULTIPLE_RESULTS, 0, ID_OPEN_SEQUENCE_FILE, ID_SAVE_SEQUENCE_FILE, 0,
               ID_FILE_PAGE_SETUP, ID_FILE_PAGE_HEADER_FOOTER, ID_FILE_PRINT, 0});
    // Recent Files sits as a submenu between Print and Exit. rebuildRecentMenu fills it as soon as
    // it is made.
    recentMenu_ = file->addMenu(QStringLiteral("Recent &Files"));
    rebuildRecentMenu();
    add(file, {0, ID_APP_EXIT});
    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    add(view, {ID_VIEW_GENERAL_TRACE, ID_VIEW_SORVEX_SUMMARY, ID_VIEW_ZARMASS, ID_VIEW_DENOVO,
               ID_VIEW_PEPMATCH, ID_VIEW_PEPMAP, ID_VIEW_MASSMAP, ID_VIEW_MULTI_CONSENSUS, 0,
               ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR});
    QMenu* display = menuBar()->addMenu(QStringLiteral("&Display"));
    QMenu* zoom = display->addMenu(QStringLiteral("&Zoom"));
    add(zoom, {ID_ZOOM_IN_Y, ID_ZOOM_OUT_Y, ID_NORMALIZE, 0, ID_ZOOM_IN_X, ID_ZOOM_OUT_X,
               ID_DISPLAY_ALL});
    add(display, {ID_RESET_SCALING, 0});
    QMenu* annotate = display->addMenu(QStringLiteral("&Annotate"));
    add(annotate, {ID_ANNOTATE_ADD_TEXT, ID_ANNOTATE_CLEAR_ALL});
    add(display, {ID_DISPLAY_OPTIONS});
    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    add(options, {ID_OPTIONS_CONFIGURATION, ID_OPTIONS_DISPLAY});
    QMenu* actionsMenu = menuBar()->addMenu(QStringLiteral("&Actions"));
    add(actionsMenu, {ID_ACTION_ZARMASS, ID_ACTION_SORVEX_DTA, ID_ACTION_SORVEX_SEARCH,
                      ID_ACTION_DENOVO, ID_ACTION_PEPTIDE_MAPPING, ID_ACTION_XPRESS});
    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    add(tools, {ID_TOOLS_DB_INDEXER, ID_TOOLS_DB_UTILITIES, ID_TOOLS_FASTA_INDEX,
                ID_TOOLS_ENZYME_EDITOR, ID_TOOLS_SEQUENCE_CALCULATOR, ID_TOOLS_SEQUENCE_EDITOR, 0,
                ID_TOOLS_DATABASE_MANAGER, ID_TOOLS_SORVEX_QUEUE, ID_TOOLS_SORVEX_BROWSER});
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    add(help, {ID_HELP_PROGRAM, ID_HELP_INDEX, 0, ID_HELP_DATA_SYSTEM, ID_HELP_HOW_TO_DATA_SYSTEM,
               ID_HELP_USING, 0, ID_APP_ABOUT});
    // findChildren searches recursively, so this also reaches the nested Zoom, Annotate and Recent
    // Files submenus. Each one refreshes the enabling and checks just before it opens, which keeps
    // the menus current without polling.
    for (QMenu* m : menuBar()->findChildren<QMenu*>())
        connect(m, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
}

void CMainFrame::createToolBar() {
    // The fixed object name identifies the tool bar to QMainWindow's saveState and restoreState.
    toolBar_ = addToolBar(QStringLiteral("Standard"));
    toolBar_->setObjectName(QStringLiteral("ToolBar8500"));
    toolBar_->setIconSize(QSize(24, 24));
    // Icon-only buttons, because every tool button carries either a standard icon or a labelled
    // tile.
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The same convention applies here, with 0 as a separator. The layout buttons follow a
    // different order from the View menu: Peptide Mapping comes before Pepmatch and Pepmap.
    for (int id : std::initializer_list<int>{ID_FILE_NEW,
                                             ID_FILE_OPEN,
                                             ID_OPEN_SORVEX_RESULTS,
                                             ID_OPEN_MASSMAP_RESULTS,
                                             ID_SAVE_SEQUENCE_FILE,
                                             0,
                                             ID_FILE_PRINT,
                                             0,
                                             ID_VIEW_GENERAL_TRACE,
                                             ID_VIEW_SORVEX_SUMMARY,
                                             ID_VIEW_ZARMASS,
                                             ID_VIEW_DENOVO,
                                             ID_VIEW_MASSMAP,
                                             ID_VIEW_PEPMATCH,
                                             ID_VIEW_PEPMAP,
                                             ID_VIEW_MULTI_CONSENSUS,
                                             0,
                                             ID_RESULTS_WINDOW,
                                             0,
                                             ID_ZOOM_IN_Y,
                                             ID_ZOOM_OUT_Y,
                                             ID_NORMALIZE,
                                             ID_ZOOM_IN_X,
                                             ID_ZOOM_OUT_X,
                                             ID_DISPLAY_ALL,
                                             ID_RESET_SCALING,
                                             0,
                                             ID_HELP_CONTENTS_TOOLBAR}) {
        if (id == 0)
            toolBar_->addSeparator();
        else
            toolBar_->addAction(actions_.value(id));
    }
}

// Without a document the count is 0. Every rule that needs entries then disables its command.
int CMainFrame::entryCount() const {
    return doc_ ? doc_->GetEntryCount() : 0;
}

// Decides whether one command may run now. Commands the view answers defer to the active view and
// are off when there is none. Every other command is judged from the shown layout type, the
// document's entry count and result type, the search state and whether a frame command is
// registered for the id. For example, in the Summary layout with a type-0 run of 5 entries and no
// search being set up, TurboSORVEX Search is enabled if its frame command exists. The same search
// is disabled in the Zarmass layout.
bool CMainFrame::commandEnabled(int id) const {
    if (isViewAnswered(id)) return activeView_ && activeView_->IsViewCommandEnabled(id);
    const ViewType type = CurrentViewType();
    const auto shows = [type](std::initializer_list<ViewType> types) {
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    const int count = entryCount();
    const bool kind0 = doc_ && doc_->GetCurrentResultType() == 0;
    // "run" holds only when the document's current result type is 0 and it has at least one entry.
    // Most result commands require it.
    const bool run = kind0 && count > 0;
    const bool sequence = doc_ && !doc_->GetSequence().isEmpty();
    // searchBusy_ stays empty until SetSearchState is called. An empty callback counts as not
    // busy.
    const bool searchBusy = searchBusy_ && searchBusy_();
    switch (id) {
        case ID_OPEN_SORVEX_RESULTS:
            // Opening results also requires that no load is running, meaning no results status
            // dialog is alive. A second load is only possible once the first dialog has been
            // deleted.
            return run && !IsLoadingResults() && HasFrameCommand(id);
        case ID_OPEN_MASSMAP_RESULTS:
            // Peptide mapping results open only from the trace layout or the peptide mapping
            // layout.
            return run && shows({ViewType::Plot, ViewType::Massmap}) && !IsLoadingResults() &&
                   HasFrameCommand(id);
        case ID_OPEN_MULTIPLE_RESULTS:
            // Multiple results need no run at all, only an idle loader and a registered frame
            // command.
            return !IsLoadingResults() && HasFrameCommand(id);
        case ID_SAVE_SEQUENCE_FILE:
            return sequence;
        case ID_VIEW_GENERAL_TRACE:
            // The trace display needs entries but, unlike the other result layouts, not result
            // type 0.
            return count > 0 && CanShowViewType(ViewType::Plot);
        case ID_VIEW_SORVEX_SUMMARY:
        case ID_VIEW_ZARMASS:
        case ID_VIEW_DENOVO:
        case ID_VIEW_PEPMATCH:
        case ID_VIEW_PEPMAP:
        case ID_VIEW_MASSMAP:
            return run && CanShowViewType(ViewTypeOfCommand(id));
        case ID_VIEW_MULTI_CONSENSUS:
            // The multi-file consensus layout depends only on whether its view classes are
            // available, not on the document.
            return CanShowViewType(ViewType::MultiConsensus);
        case ID_RESULTS_WINDOW:
            return run;
        case ID_ANNOTATE_ADD_TEXT:
        case ID_ANNOTATE_CLEAR_ALL: {
            // Annotation needs entries, an active view and a frame command. The view must also be
            // one of five trace or spectrum classes, matched by class name.
            if (count <= 0 || !activeView_ || !HasFrameCommand(id)) return false;
            const QString cls = QString::fromLatin1(activeView_->ViewClassName());
            return cls == QLatin1String("CTraceView") || cls == QLatin1String("CSpecView") ||
                   cls == QLatin1String("CZarmassSpecView") ||
                   cls == QLatin1String("CDenovoSpecView") ||
                   cls == QLatin1String("CPepmatchSpecView");
        }
        case ID_ACTION_ZARMASS:
            return run && shows({ViewType::Plot, ViewType::Zarmass}) && HasFrameCommand(id);
        case ID_ACTION_SORVEX_DTA:
        case ID_ACTION_SORVEX_SEARCH:
            return run && shows({ViewType::Plot, ViewType::Summary}) && !searchBusy &&
                   HasFrameCommand(id);
        case ID_ACTION_DENOVO:
            // De novo runs only from its own layout and needs entries but not result type 0.
            // XPRESS below follows the same pattern in the Summary layout.
            return type == ViewType::Denovo && count > 0 && HasFrameCommand(id);
        case ID_ACTION_PEPTIDE_MAPPING:
            return run && shows({ViewType::Plot, ViewType::Massmap}) && !searchBusy &&
                   HasFrameCommand(id);
        case ID_ACTION_XPRESS:
            return type == ViewType::Summary && count > 0 && HasFrameCommand(id);
        case ID_DISPLAY_OPTIONS: {
            if (!HasFrameCommand(id)) return false;
            // A protein table's options sheet works on its loaded results; the summary's options
            // are kept for the results still to come.
            const auto ready = [this](const CSearchResults* set) {
                // A result set is ready when it exists, has a nonzero capacity and no load is
                // running.
                return set && set->GetCapacity() > 0 && !IsLoadingResults();
            };
            if (type == ViewType::Massmap) return ready(doc_->GetMassmapResults());
            if (type == ViewType::MultiConsensus) return ready(doc_->GetMultiConsensusResults());
            // In any layout other than Summary, Massmap or MultiConsensus, Display Options is off.
            return type == ViewType::Summary;
        }
        case ID_TOOLS_DATABASE_MANAGER:
            // Enabled solely by the program file's presence. RunCommand starts this program
            // itself, so no frame command is required.
            return QFileInfo::exists(programFile("DatabaseManager"));
        case ID_TOOLS_SORVEX_QUEUE:
            // The queue needs a frame command, a launcher that reports the queue as reachable and
            // the program file on disk. An unset queueUsable_ leaves it disabled.
            return HasFrameCommand(id) && queueUsable_ && queueUsable_() &&
                   QFileInfo::exists(programFile("SorvexQueue"));
        case ID_TOOLS_SORVEX_BROWSER:
            return HasFrameCommand(id);
        case ID_OPTIONS_CONFIGURATION:
        case ID_OPTIONS_DISPLAY:
        case ID_TOOLS_DB_INDEXER:
        case ID_TOOLS_DB_UTILITIES:
        case ID_TOOLS_FASTA_INDEX:
        case ID_TOOLS_ENZYME_EDITOR:
        case ID_TOOLS_SEQUENCE_CALCULATOR:
        case ID_TOOLS_SEQUENCE_EDITOR:
            return HasFrameCommand(id);
        default:
            // Everything not listed is always enabled: New, Open, Open and Save Sequence File's
            // neighbours Page Setup and Exit, the tool bar and status bar toggles, the help
            // commands and About.
            return true;
    }
}

// Both callbacks are replaced together. The commands are refreshed at once, so a search that
// starts or ends changes the tool bar without waiting for a menu to open.
void CMainFrame::SetSearchState(std::function<bool()> busy, std::function<bool()> queueUsable) {
    searchBusy_ = std::move(busy);
    queueUsable_ = std::move(queueUsable);
    UpdateCommandUI();
}

// Recomputes enabling for every action. It then ticks at most one View command, because each
// layout type appears once in kViewCommands. With type None, no View command is ticked.
void CMainFrame::UpdateCommandUI() {
    for (auto it = actions_.begin(); it != actions_.end(); ++it)
        it.value()->setEnabled(commandEnabled(it.key()));
    const ViewType type = CurrentViewType();
    for (const auto& [id, viewType] : kViewCommands) actions_[id]->setChecked(type == viewType);
    // toolBar_ is still null if this runs before createToolBar.
    if (toolBar_) actions_[ID_VIEW_TOOLBAR]->setChecked(toolBar_->isVisible());
    actions_[ID_VIEW_STATUS_BAR]->setChecked(statusBar()->isVisible());
}

// Refreshing first means a shortcut or a stale button cannot run a command whose rule has just
// turned false. An id with no action skips this check and goes on.
void CMainFrame::RunCommand(int id) {
    UpdateCommandUI();
    if (QAction* a = actions_.value(id); a && !a->isEnabled()) return;
    for (const auto& [viewId, type] : kViewCommands) {
        if (viewId != id) continue;
        // Choosing the layout already shown only refreshes. Switching to Zarmass also retitles the
        // frame with the document's title, or with an empty title when there is no document.
        if (CurrentViewType() != type) {
            OnChooseView(type, false);
            if (type == ViewType::Zarmass) SetFrameTitle(doc_ ? doc_->GetTitle() : QString());
        }
        UpdateCommandUI();
        return;
    }
    // Page Setup goes to the active view only when that view offers its own. Otherwise it falls
    // through to the application below.
    if (isViewAnswered(id) ||
        (id == ID_FILE_PAGE_SETUP && activeView_ && activeView_->HasViewCommand(id))) {
        if (activeView_) activeView_->OnViewCommand(id);
        UpdateCommandUI();
        return;
    }
    // When there is no application instance, the commands it handles do nothing, though the final
    // refresh still runs.
    CZarApp* app = CZarApp::Instance();
    switch (id) {
        case ID_FILE_NEW:
            if (app) app->OnFileNew();
            break;
        case ID_FILE_OPEN:
            if (app) app->OnFileOpen();
            break;
        case ID_FILE_PAGE_SETUP:
            if (app) app->OnFilePageSetup();
            break;
        case ID_APP_ABOUT:
            if (app) app->OnAppAbout();
            break;
        case ID_APP_EXIT:
            close();
            break;
        case ID_VIEW_TOOLBAR:
            // Each toggle flips the real visibility. The refresh at the end then copies that
            // visibility into the action's check.
            toolBar_->setVisible(!toolBar_->isVisible());
            break;
        case ID_VIEW_STATUS_BAR:
            statusBar()->setVisible(!statusBar()->isVisible());
            break;
        case ID_OPEN_SEQUENCE_FILE: {
            // A FASTA file's first entry is read as well as a sequence file.
            const QString path = ChooseFileToOpen(
                this, QString(), PortablePath(GetSequenceDirectory()),
                QStringLiteral("Sequence and FASTA Files (*.pep *.fasta *.fa *.faa);;Sequence "
                               "Files (*.pep);;FASTA Files (*.fasta *.fa *.faa);;All Files (*)"));
            // An empty path means the file picker was cancelled, and nothing is opened.
            if (!path.isEmpty()) OpenSequenceFile(path);
            break;
        }
        case ID_SAVE_SEQUENCE_FILE: {
            const QString path =
                ChooseFileToSave(this, QString(), PortablePath(GetSequenceDirectory()),
                                 QStringLiteral("Sequence file (*.pep)"), FilePickerOption::None,
                                 QStringLiteral("pep"));
            if (!path.isEmpty()) SaveSequenceFile(path);
            break;
        }
        case ID_RESULTS_WINDOW:
            if (doc_) doc_->ShowResultsWindow(ResultsWindowRequest());
            break;
        case ID_TOOLS_DB_INDEXER:
            // The indexer refuses to start without the document's enzyme table and explains why in
            // a message box.
            if (!doc_ || !doc_->GetEnzymeTable()) {
                ZarMessageBox(QStringLiteral("Unable to access enzyme list"));
                break;
            }
            RunFrameCommand(id, *this);
            break;
        case ID_TOOLS_DATABASE_MANAGER:
            // Started as a separate, detached process; this frame keeps no handle to it.
            StartDetachedProgram(programFile("DatabaseManager"));
            break;
        case ID_HELP_PROGRAM:
        case ID_HELP_CONTENTS_TOOLBAR:
            // Both the Help menu entry and the tool bar's help button open context help at the
            // contents topic.
            ShowContextHelp(this, kHelpContentsId);
            break;
        case ID_HELP_INDEX:
        case ID_HELP_USING:
        case ID_HELP_DATA_SYSTEM:
        case ID_HELP_HOW_TO_DATA_SYSTEM:
            ShowHelpContents(this);
            break;
        default:
            // Everything else goes to the registered frame commands, the same registry
            // HasFrameCommand consults when deciding enabling.
            RunFrameCommand(id, *this);
            break;
    }
    // Refresh again, because the command may have changed the document, the layout or the load
    // state that the rules read.
    UpdateCommandUI();
}

}  // namespace zar
