#pragma once
// A prompt of the parameter-file procedures whose questions and messages go through the message
// box, as the sheets' prompt sends them, so that a test's MessageBoxCapture answers and records
// them; the option of the Invalid Parameters dialog is the test's.

#include "search/ParamFileRestore.h"

#include "platform/core/MessageBox.h"
#include "platform/core/Status.h"

namespace searchtest {

class BoxPrompt : public zar::InvalidParamsPrompt {
  public:
    bool Confirm(const QString& question, unsigned style) override {
        const int answer = zar::ZarMessageBox(question, style | zar::MB_ICONQUESTION);
        return answer == zar::IDOK || answer == zar::IDYES;
    }
    void Tell(const zar::Status& status) override { zar::ShowStatus(status); }
};

}  // namespace searchtest
