/*
 * Registers four Tools commands, each of which opens a modal dialog over the frame's window.
 * DocumentEnzymes gives the enzyme table of the current document to the indexer and the enzyme
 * editor.
 */
#include "databases/views/RegisterDatabaseTools.h"

#include "databases/views/EnzymeEditorDlg.h"
#include "databases/views/FastaDbIndexerDlg.h"
#include "databases/views/FastaIndexDlg.h"
#include "databases/views/UtilityPropertySheet.h"

#include "document/EnzymeTable.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/FrameServices.h"
#include "platform/core/MessageBox.h"
#include "search/ParamFileRestore.h"
#include "search/views/InvalidParamsDlg.h"

namespace zar {

namespace {

// Null when there is no document or it has no enzyme table.
CEnzymeTable* DocumentEnzymes() {
    CZarDoc* doc = CZarDoc::GetDoc();
    return doc ? doc->GetEnzymeTable() : nullptr;
}

}  // namespace

void RegisterDatabaseTools() {
    RegisterFrameCommand(ID_TOOLS_FASTA_INDEX, [](CFrameServices& frame) {
        CFastaIndexDlg dialog(frame.Window());
        dialog.DoModal();
    });
    // The frame has checked that the document's enzyme table exists.
    RegisterFrameCommand(ID_TOOLS_DB_INDEXER, [](CFrameServices& frame) {
        // If the table is missing anyway, the command does nothing.
        CEnzymeTable* enzymes = DocumentEnzymes();
        if (!enzymes) return;
        // The prompt is declared before the dialog that holds its address, so it is destroyed
        // after the dialog.
        CInvalidParamsDlgPrompt prompt(frame.Window());
        CFastaDbIndexerDlg dialog(frame.Window(), &prompt);
        dialog.SetEnzymeList(enzymes->GetRecords().data());
        dialog.DoModal();
    });
    RegisterFrameCommand(ID_TOOLS_ENZYME_EDITOR, [](CFrameServices& frame) {
        CEnzymeEditorDlg dialog(frame.Window());
        dialog.SetEnzymeTable(DocumentEnzymes());
        dialog.DoModal();
    });
    RegisterFrameCommand(ID_TOOLS_DB_UTILITIES, [](CFrameServices& frame) {
        CUtilityPropertySheet sheet(CUtilityPropertySheet::kCaptionId, frame.Window(), 0);
        sheet.DoModal();
    });
}

}  // namespace zar
