/*
 * Checks residue-letter input against an alphabet. OnlyResidues tests a text against it,
 * AcceptOnlyResidues puts a regular-expression validator built from the same letters on a line
 * edit, and TakeResidueLetter reads one letter into capitals, with ResidueLetterMessage naming the
 * allowed letters when it fails.
 */
#include "frame/grids/GridValidation.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace zar {

const char* const kResidueAlphabet = "ABCDEFGHIKLMNOPQRSTVWXZY";
const char* const kEnzymeResidueAlphabet = "ABCDEFGHIKLMNOPQRSTVWXZY-";

bool OnlyResidues(const QString& text, const char* alphabet) {
    const QString allowed = QString::fromLatin1(alphabet);
    // Upper-casing first lets lower-case letters pass; an empty text returns true.
    for (QChar c : text.toUpper())
        if (!allowed.contains(c)) return false;
    return true;
}

void AcceptOnlyResidues(QLineEdit* edit) {
    if (!edit) return;
    const QString letters = QString::fromLatin1(kResidueAlphabet);
    // The character class lists the alphabet in both cases, so "ak" passes as it is typed; the
    // validator is parented to the edit, which deletes it.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[%1%2]*$").arg(letters, letters.toLower())), edit));
}

bool TakeResidueLetter(const QString& text, QString& residue) {
    const QString letter = text.trimmed().toUpper();
    // " k " becomes "K" and is taken; "KR", "J" or an empty text is refused and leaves residue as
    // it was.
    if (letter.size() != 1 || !OnlyResidues(letter, kResidueAlphabet)) return false;
    residue = letter;
    return true;
}

QString ResidueLetterMessage() {
    return QStringLiteral("Please enter the one-letter code of an amino acid (%1).")
        .arg(QString::fromLatin1(kResidueAlphabet));
}

}  // namespace zar
