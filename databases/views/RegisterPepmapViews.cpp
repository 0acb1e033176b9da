/*
 * Registers the Pepmap view with the view factory under its class name, and adds two Tools
 * commands: a modal Sequence Editor, and a modeless Sequence Calculator that is created once and
 * reused.
 */
#include "databases/views/RegisterPepmapViews.h"

#include "databases/views/PepmapView.h"
#include "databases/views/SequenceCalcDlg.h"
#include "databases/views/SequenceEditorDlg.h"

#include "frame/FrameCommands.h"
#include "frame/FrameServices.h"
#include "frame/ViewFactory.h"

namespace zar {

void RegisterPepmapViews() {
    RegisterViewClass(QString::fromLatin1(CPepmapView::kClassName),
                      [](QWidget* parent) { return new CPepmapView(parent); });
    RegisterFrameCommand(ID_TOOLS_SEQUENCE_EDITOR, [](CFrameServices& frame) {
        CSequenceEditorDlg dialog(frame.Window());
        dialog.DoModal();
    });
    // The calculator is made once and lives as long as the main window.
    RegisterFrameCommand(ID_TOOLS_SEQUENCE_CALCULATOR, [](CFrameServices& frame) {
        // Only direct children of the main window are searched, so a later call finds the
        // calculator made by the first and just shows it again.
        auto* calculator =
            frame.Window()->findChild<CSequenceCalcDlg*>(QString(), Qt::FindDirectChildrenOnly);
        if (!calculator) {
            calculator = new CSequenceCalcDlg(frame.Window());
            calculator->Create(frame.Window());
        }
        calculator->show();
        calculator->raise();
    });
}

}  // namespace zar
