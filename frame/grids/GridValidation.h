#pragma once
// The entry checks the editable grids share, and the residue fields of the dialogs.

#include <QString>

class QLineEdit;

namespace zar {

// The residues a modification may name: the 20 amino acids and B, O, X, Z (J and U are refused).
extern const char* const kResidueAlphabet;
// The residues of an enzyme's cleavage or blocking set: the residue alphabet and "-" (none).
extern const char* const kEnzymeResidueAlphabet;

// True when every character of the upper-cased text is in the alphabet.
bool OnlyResidues(const QString& text, const char* alphabet);

// A sequence field takes residue letters only, in either case: a key or a pasted text that would
// put anything else into it is refused as it is typed.
void AcceptOnlyResidues(QLineEdit* edit);

// One residue letter (blanks around it ignored), taken in capitals; false for anything else.
bool TakeResidueLetter(const QString& text, QString& residue);
// What a field that takes one residue letter tells when it gets something else.
QString ResidueLetterMessage();

// The range of a modification's mass.
constexpr double kMinModificationMass = -57.0;
constexpr double kMaxModificationMass = 1500.0;

}  // namespace zar
