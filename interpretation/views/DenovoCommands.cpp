/*
 * Supplies the status prompts of the de novo menu commands and the helpers that build and wire
 * their menu items. Each prompt has two parts split by a newline: a long description, then a short
 * title. AddDenovoCommandItem keeps only the first part as the item's status tip. ShowMenuPrompts
 * shows that tip in the frame's status bar while an item is hovered and puts back the idle text
 * when the menu hides.
 */
#include "interpretation/views/DenovoCommands.h"

#include "frame/FrameCommands.h"
#include "frame/FrameServices.h"
#include "spectrumviews/views/ViewCommands.h"

#include <QAction>
#include <QMenu>
#include <QStatusBar>

namespace zar {

namespace {

void ShowStatus(const QString& text) {
    // Without frame services no status text is shown.
    if (CFrameServices* frame = CFrameServices::Get()) frame->SetStatusText(text);
}

}  // namespace

QString DenovoCommandPrompt(int id) {
    switch (id) {
        case ID_DENOVO_MS2_SPECTRUM:
            return QStringLiteral("Display the MS2 spectrum\nMS2 Spectrum");
        case ID_DENOVO_MS2_RED:
            return QStringLiteral(
                "Display the MS2 spectrum with the red ions brought out\nMS2 Spectrum - Red");
        case ID_DENOVO_MS2_BLUE:
            return QStringLiteral(
                "Display the MS2 spectrum with the blue ions brought out\nMS2 Spectrum - Blue");
        case ID_DENOVO_YB_RED:
            return QStringLiteral("Display the Y-B spectrum of the red ions\nY-B Spectrum (Red)");
        case ID_DENOVO_YB_BLUE:
            return QStringLiteral("Display the Y-B spectrum of the blue ions\nY-B Spectrum (Blue)");
        case ID_DENOVO_YB_RED_PLUS_BLUE:
            return QStringLiteral(
                "Display the red ions with the blue ions at their complementary masses\nY-B "
                "Spectrum (Red + Blue)");
        case ID_DENOVO_YB_RED_MINUS_BLUE:
            return QStringLiteral(
                "Display the red ions less the blue ions\nY-B Spectrum (Red - Blue)");
        case ID_DENOVO_RAW_SPECTRUM:
            return QStringLiteral("Display the spectrum of the current scan\nRaw Spectrum");
        case ID_ACTION_DENOVO:
            return QStringLiteral("Change the de novo sequencing parameters\nDeNovo Parameters");
        case ID_FILE_PAGE_SETUP:
            return QStringLiteral("Change the printing options\nPage Setup");
        case ID_FILE_PAGE_HEADER_FOOTER:
            return QStringLiteral(
                "Change the texts above and below each printed page\nPage Header and Footer");
        case ID_FILE_PRINT:
            return QStringLiteral("Print the active pane\nPrint");
        default:
            // Commands that are not particular to the de novo views take the shared prompts.
            return CommandPrompt(id);
    }
}

QAction* AddDenovoCommandItem(QMenu* menu, int id, const QString& text,
                              const std::function<void(int)>& run) {
    QAction* a = menu->addAction(text);
    a->setData(id);
    // section(..., 0, 0) keeps the text before the first newline, e.g. "Print the active pane"
    // from "Print the active pane\nPrint".
    a->setStatusTip(DenovoCommandPrompt(id).section(QLatin1Char('\n'), 0, 0));
    // The menu is the connection's context, so the connection goes away with the menu. run and id
    // are copied into the lambda, so the caller's function object need not outlive the call.
    QObject::connect(a, &QAction::triggered, menu, [run, id] { run(id); });
    return a;
}

void ShowMenuPrompts(QMenu* menu) {
    // Items of submenus are announced by the menus they open from as well.
    QObject::connect(menu, &QMenu::hovered, menu,
                     [](QAction* a) { ShowStatus(a->menu() ? QString() : a->statusTip()); });
    // Hiding the menu clears whatever tip it left and shows "Ready" again.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [] { ShowStatus(QStringLiteral("Ready")); });
}

}  // namespace zar
