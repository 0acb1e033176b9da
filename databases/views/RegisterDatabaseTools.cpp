#include "databases/views/RegisterDatabaseTools.h"

#include "databases/views/EnzymeEditorDlg.h"
#include "databases/views/FastaDbIndexerDlg.h"
#include "databases/views/FastaIndexDlg.h"
#include "databases/views/UtilityPropertySheet.h"

#include "app/FrameCommands.h"
#include "app/MainFrame.h"
#include "document/EnzymeTable.h"
#include "document/hub/ZarDoc.h"
#include "platform/core/MessageBox.h"
#include "search/ParamFileRestore.h"
#include "search/views/InvalidParamsDlg.h"

namespace zar {

namespace {

CEnzymeTable* DocumentEnzymes() {
    CZarDoc* doc = CZarDoc::GetDoc();
    return doc ? doc->GetEnzymeTable() : nullptr;
}

}  // namespace

void RegisterDatabaseTools() {
    RegisterFrameCommand(ID_TOOLS_FASTA_INDEX, [](CMainFrame& frame) {
        CFastaIndexDlg dialog(&frame);
        dialog.DoModal();
    });
    // The frame has checked that the document's enzyme table exists.
    RegisterFrameCommand(ID_TOOLS_DB_INDEXER, [](CMainFrame& frame) {
        CEnzymeTable* enzymes = DocumentEnzymes();
        if (!enzymes) return;
        CInvalidParamsDlgPrompt prompt(&frame);
        CFastaDbIndexerDlg dialog(&frame, &prompt);
        dialog.SetEnzymeList(enzymes->GetRecords().data());
        dialog.DoModal();
    });
    RegisterFrameCommand(ID_TOOLS_ENZYME_EDITOR, [](CMainFrame& frame) {
        CEnzymeEditorDlg dialog(&frame);
        dialog.SetEnzymeTable(DocumentEnzymes());
        dialog.DoModal();
    });
    RegisterFrameCommand(ID_TOOLS_DB_UTILITIES, [](CMainFrame& frame) {
        CUtilityPropertySheet sheet(CUtilityPropertySheet::kCaptionId, &frame, 0);
        sheet.DoModal();
    });
}

}  // namespace zar
