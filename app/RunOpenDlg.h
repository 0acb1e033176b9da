#pragma once
// The "Opening Raw File" window: a run is read on a worker while the program's windows go on
// repainting. The first second goes without a window (most runs open in less): what the user
// types meanwhile waits for the open and reaches the program after it, as it would a frozen
// window (File > Open, then at once Alt+F: the File menu opens once the run is open), and a click
// shows the window at once. A longer open shows the reader's progress and a Cancel button, and
// refuses the user's input to the other windows. The worker reports only by posted messages; at
// its end the window hands the reader (open, failed or cancelled) to whoever asked.

#include "platform/gui/WorkProgressDlg.h"
#include "platform/rawfile/VRawfile.h"

#include <QString>

#include <functional>
#include <memory>

namespace zar {

class CRunOpenDlg : public CWorkProgressDlg {
    Q_OBJECT
  public:
    // How long an open goes on before the window shows.
    static constexpr int kShowAfterMs = 1000;

    // Reads the run at `path` with `options` (its cancel flag and progress are the window's)
    // and waits for it, showing the window after ShowAfterMs(). The reader holding the run, or
    // failed with its error; nullptr when the user cancelled, nothing of the run being kept (a
    // cancelled reader stops soon and is let go, never waited for). What the reader noted of a
    // run it read (its index was wrong) is shown to the user before it is handed over.
    static std::unique_ptr<VRawfile> Open(const QString& path, RawOpenOptions options,
                                          QWidget* parent);
    // kShowAfterMs unless a test asks for another wait (negative: kShowAfterMs again).
    static int ShowAfterMs();
    static void SetShowAfterMs(int ms);
    // What a test has the open's worker do once the run is read, before the window takes the
    // reader (it may wait there, to end the open when the test says); none when empty.
    static void SetAfterReading(std::function<void()> step);

  private:
    CRunOpenDlg(const QString& path, QWidget* parent);
};

}  // namespace zar
