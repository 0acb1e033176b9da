#pragma once
// What the grids of the program reach outside themselves: the results window, which the document
// shows through the main window. Their posted messages go to the main window that the frame's
// services name (frame/FrameServices.h).

#include "document/SelectedResult.h"

namespace zar {

// Asks the document for the results window of a result; nothing happens without a document.
void RequestResultsWindow(const SelectedResult& result);

}  // namespace zar
