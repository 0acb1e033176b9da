/*
 * Turns the bytes of a search parameter file into a SearchParamsFile. ReadSearchParamsFile reads
 * the file through ReadSearchInput, SearchParamsReadable turns a read fault into a message, and
 * ReadSearchParams parses the bytes with CParamFile. A local Reader wraps the parsed file so that
 * each key is optional: an absent or blank key leaves the field's default, and the first value
 * that cannot be read stops the chain with a message naming the file, the value and the key. The
 * database must be named, and the program's limits are checked by CheckSearchParams before any
 * numeric field is read. The file also writes the ion series and protein filters back as text for
 * headers and notes.
 */
#include "tools/common/SearchParamsFile.h"

#include "platform/core/Numbers.h"
#include "platform/core/Paths.h"
#include "search/BuildixSettings.h"
#include "search/ParamFile.h"

#include <QDir>
#include <QRegularExpression>

#include <cmath>

namespace zar {

namespace {

// The enzyme row is looked for under these sections in this order, and the first section that
// holds the row wins.
constexpr const char* kEnzymeSections[] = {"[SORVEX_ENZYME_INFO]", "[MASSMAP_ENZYME_INFO]"};
// Each symbol belongs to a pair position in diff_search_options, not to a kept modification, so a
// pair skipped for a zero mass still uses up its symbol.
constexpr char kDifferentialSymbols[] = {'*', '#', '@'};
// The residue letters of the static-modification keys ("add_G_Glycine").
constexpr const char* kStaticLetters = "GASPVTCLIXNOBDQKZEMHFRYW";

// Splits on any run of whitespace and drops empty pieces, so leading, trailing or doubled spaces
// make no empty words: "  16.0   M " gives two words.
QStringList Words(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Reads the key's value when the file has it; a value that is there but is no number fails.
// Numbers are read as written, to the last digit: the window's store keeps four decimals of
// them, the engine is given them whole.
class Reader {
  public:
    // The Reader holds a reference to the CParamFile, so the file must outlive it. The path is
    // used only in error texts.
    Reader(const CParamFile& file, const QString& path) : file_(file), path_(path) {}

    bool number(const char* key, double& value) { return number(QString::fromLatin1(key), value); }
    // An absent or blank key returns true and leaves value untouched, so the caller's default
    // stands. A present value that does not parse, or parses to a non-finite number, records the
    // error and returns false.
    bool number(const QString& key, double& value) {
        QString text;
        if (!file_.GetEntryString(key, text) || text.trimmed().isEmpty()) return true;
        double read = 0.0;
        if (ParseDouble(text, read) && std::isfinite(read)) {
            value = read;
            return true;
        }
        return bad(key, text);
    }
    // Presence is judged on the raw text, but GetEntryInt's success decides the result. A present
    // value it cannot read is reported with its text.
    bool number(const char* key, int& value) {
        QString text;
        if (!file_.GetEntryString(QString::fromLatin1(key), text) || text.isEmpty()) return true;
        if (file_.GetEntryInt(QString::fromLatin1(key), value)) return true;
        return bad(key, text);
    }
    // Flags are read as integers seeded from the current value: any non-zero number sets true, 0
    // sets false, and an absent key keeps the value.
    bool flag(const char* key, bool& value) {
        int v = value ? 1 : 0;
        if (!number(key, v)) return false;
        value = v != 0;
        return true;
    }
    // An absent key gives an empty string, because GetEntryString's result is not checked.
    // Surrounding whitespace is removed.
    QString text(const char* key) const {
        QString value;
        file_.GetEntryString(QString::fromLatin1(key), value);
        return value.trimmed();
    }
    bool bad(const char* key, const QString& text) { return bad(QString::fromLatin1(key), text); }
    // Stores the message and returns false, so a caller can end its chain with return r.bad(...).
    // The path is shown with native separators.
    bool bad(const QString& key, const QString& text) {
        error = QStringLiteral("%1: the value \"%2\" of %3 is not usable")
                    .arg(QDir::toNativeSeparators(path_), text, key);
        return false;
    }
    // The message of the failed read. ReadSearchParams passes it on after a false result.
    QString error;

  private:
    const CParamFile& file_;
    QString path_;
};

// An empty ion_series keeps the defaults. Otherwise at least 12 words are needed: three integers
// for the ion boxes, then nine weights, as in "0 1 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0". Words
// past the twelfth are not read. A failure partway leaves the entries before it already
// overwritten.
bool ReadIonSeries(Reader& r, const QString& text, SearchParamsFile& p) {
    if (text.isEmpty()) return true;
    const QStringList words = Words(text);
    if (words.size() < 12) return r.bad("ion_series", text);
    for (int i = 0; i < 3; ++i) {
        long long v = 0;
        if (!ParseInt(words[i], v)) return r.bad("ion_series", text);
        p.ionBoxes[static_cast<size_t>(i)] = static_cast<int>(v);
    }
    for (int i = 0; i < 9; ++i) {
        if (!ParseDouble(words[i + 3], p.ionWeights[static_cast<size_t>(i)]))
            return r.bad("ion_series", text);
    }
    return true;
}

bool ReadDifferential(Reader& r, const QString& text, SearchParamsFile& p) {
    const QStringList words = Words(text);
    // Words are taken as mass and residue pairs, at most three pairs, and a trailing unpaired word
    // is not read. For example, "16.0 M 0.0 X 80.0 STY" keeps M with '*' and STY with '@', and the
    // zero pair between them uses up '#'.
    for (qsizetype i = 0; i + 1 < words.size() && i / 2 < 3; i += 2) {
        double mass = 0.0;
        if (!ParseDouble(words[i], mass)) return r.bad("diff_search_options", text);
        const QString residues = words[i + 1].toUpper();
        if (mass == 0.0 || residues.isEmpty()) continue;
        p.differential.push_back({residues, mass, QLatin1Char(kDifferentialSymbols[i / 2])});
    }
    return true;
}

}  // namespace

// Each weight is written with one decimal, so a weight finer than that appears rounded in the
// header.
QString SearchParamsFile::IonSeriesText() const {
    QString text = QCFormat("%d %d %d", ionBoxes[0], ionBoxes[1], ionBoxes[2]);
    for (double w : ionWeights) text += QCFormat(" %.1f", w);
    return text;
}

// The mass filter's explanation depends on whether the high mass is above 0, the same test
// InProteinMassRange uses to decide whether there is an upper bound.
QStringList SearchParamsFile::ProteinFilterTexts(bool withPartialSequence) const {
    QStringList filters;
    if (!sequenceHeaderFilter.isEmpty())
        filters << QStringLiteral("sequence_header_filter = %1 (in the header)")
                       .arg(sequenceHeaderFilter);
    if (FiltersProteinMass()) {
        const QString low = QString::fromStdString(DoubleToText(proteinMassLow));
        const QString high = QString::fromStdString(DoubleToText(proteinMassHigh));
        filters << QStringLiteral("protein_mass_filter = %1 %2 (%3)")
                       .arg(low, high,
                            proteinMassHigh > 0.0
                                ? QStringLiteral("from %1 to %2 Da").arg(low, high)
                                : QStringLiteral("%1 Da or more: a high mass of 0 sets no upper "
                                                 "bound")
                                      .arg(low));
    }
    if (withPartialSequence && !partialSequence.isEmpty())
        filters
            << QStringLiteral("partial_sequence = %1 (held by the protein)").arg(partialSequence);
    return filters;
}

QString ProteinsSearchedText(const QStringList& filters, int searched, int total,
                             const QString& fasta) {
    return QStringLiteral("%1 of the %2 proteins of %3 are searched, those that pass %4")
        .arg(searched)
        .arg(total)
        .arg(QDir::toNativeSeparators(fasta), filters.join(QStringLiteral(", ")));
}

// Unlike PrepareSearch, this passes ReadSearchInput no default name and no folder.
bool ReadSearchParamsFile(const QString& path, ParamFileType program, SearchParamsFile& p,
                          QString& error) {
    const SearchInputRead read =
        ReadSearchInput(path, QString(), 'P', QString(), kMostSearchParamsBytes);
    if (!SearchParamsReadable(read, error)) return false;
    return ReadSearchParams(read.bytes, read.shown, program, p, error);
}

// Missing names the file, and Refused shows only the reason. NotAFile and Unreadable break out of
// the switch to share the message below.
bool SearchParamsReadable(const SearchInputRead& read, QString& error) {
    using Fault = SearchInputRead::Fault;
    switch (read.fault) {
        case Fault::None:
            return true;
        case Fault::Missing:
            error = QStringLiteral("The parameter file %1 does not exist").arg(read.shown);
            return false;
        case Fault::Refused:
            error = QStringLiteral("The parameter file is refused: %1").arg(read.why);
            return false;
        case Fault::NotAFile:
        case Fault::Unreadable:
            break;
    }
    // Reached only for NotAFile and Unreadable.
    error = QStringLiteral("Cannot read the parameter file %1: %2").arg(read.shown, read.why);
    return false;
}

bool ReadSearchParams(const QByteArray& bytes, const QString& shown, ParamFileType program,
                      SearchParamsFile& p, QString& error) {
    CParamFile file;
    file.LoadBytes(bytes);
    Reader r(file, shown);
    // first_database_name wins over database_name. When both are blank, reading fails before any
    // limit is checked.
    QString database = r.text("first_database_name");
    if (database.isEmpty()) database = r.text("database_name");
    if (database.isEmpty()) {
        error = QStringLiteral("The parameter file %1 names no database").arg(shown);
        return false;
    }
    p.database = PortablePath(database);
    // Values the engine would take without a word and search with nonsense (a fragment
    // tolerance of 1e300, two billion results kept per spectrum, mass type 7) are refused here,
    // by name and as written.
    const std::vector<ProgramRefusal> refusals = CheckSearchParams(file, program);
    // Only the first refusal is reported.
    if (!refusals.empty()) {
        error = QStringLiteral("The parameter file %1: %2").arg(shown, refusals.front().Text());
        return false;
    }

    // The mass types are read into locals and written back only after the whole chain succeeds, so
    // a failed read leaves p.monoParent and p.monoFragment unchanged. Fields read before the
    // failure have already been changed.
    bool monoParent = p.monoParent, monoFragment = p.monoFragment;
    // The && chain stops at the first key that fails, so r.error names only that key and later
    // keys are not read.
    const bool read =
        r.number("peptide_mass_tolerance", p.peptideTolerance) &&
        ReadIonSeries(r, r.text("ion_series"), p) &&
        r.number("fragment_ion_tolerance", p.fragmentTolerance) &&
        r.number("num_output_lines", p.outputLines) && r.number("num_results", p.numResults) &&
        r.flag("show_fragment_ions", p.showFragmentIons) &&
        r.number("num_description_lines", p.descriptionLines) &&
        r.flag("print_duplicate_references", p.printDuplicateReferences) &&
        r.number("enzyme_number", p.enzymeNumber) &&
        r.number("max_num_differential_AA_per_mod", p.maxDifferentialPerMod) &&
        ReadDifferential(r, r.text("diff_search_options"), p) &&
        r.number("nucleotide_reading_frame", p.readingFrame) &&
        r.flag("mass_type_parent", monoParent) && r.flag("mass_type_fragment", monoFragment) &&
        r.flag("remove_precursor_peak", p.removePrecursorPeak) &&
        r.number("ion_cutoff_percentage", p.ionCutoff) &&
        r.number("max_num_internal_cleavage_sites", p.cleavageSites) &&
        r.number("match_peak_count", p.matchPeakCount) &&
        r.number("match_peak_allowed_error", p.matchPeakAllowedError) &&
        r.number("match_peak_tolerance", p.matchPeakTolerance) &&
        r.number("add_Cterm_peptide", p.cTermPeptide) &&
        r.number("add_Cterm_protein", p.cTermProtein) &&
        r.number("add_Nterm_peptide", p.nTermPeptide) &&
        r.number("add_Nterm_protein", p.nTermProtein);
    if (!read) {
        error = r.error;
        return false;
    }
    // Records whether the key is there, which the default value of numResults alone cannot tell.
    p.numResultsGiven = file.HoldsKey(QStringLiteral("num_results"));
    p.monoParent = monoParent;
    p.monoFragment = monoFragment;
    // For 'G' the key is "add_G_" and the value lands at index 'G' - 'A' = 6. J and U are not in
    // kStaticLetters, so their entries keep their values.
    for (const char* letter = kStaticLetters; *letter; ++letter) {
        const QString key = QStringLiteral("add_%1_").arg(QLatin1Char(*letter));
        if (!r.number(key, p.staticResidue[static_cast<size_t>(*letter - 'A')])) {
            error = r.error;
            return false;
        }
    }
    const QStringList filter = Words(r.text("protein_mass_filter"));
    // Fewer than two words leaves both masses as they were, and a third word is not read.
    if (filter.size() >= 2) {
        ParseDouble(filter[0], p.proteinMassLow);
        ParseDouble(filter[1], p.proteinMassHigh);
    }
    p.partialSequence = r.text("partial_sequence").toUpper();
    p.sequenceHeaderFilter = r.text("sequence_header_filter");

    // An enzyme number of 0 or less leaves p.enzyme as it was. Otherwise the first section holding
    // that row fills it.
    if (p.enzymeNumber > 0) {
        for (const char* section : kEnzymeSections)
            if (ReadEnzymeRow(file, QString::fromLatin1(section), p.enzymeNumber, p.enzyme)) break;
    }
    return true;
}

}  // namespace zar
