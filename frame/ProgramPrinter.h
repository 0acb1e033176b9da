#pragma once
// The printer every print job and page set-up of the program uses: one for the process, so that
// the page set-up's paper and margins hold for every printout, and its print dialog is made once.

class QPrinter;

namespace zar {

QPrinter& ProgramPrinter();

}  // namespace zar
