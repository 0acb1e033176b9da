/*
 * Reads and writes the settings of a peptide database build in a params file, using CParamFile
 * entries. The settings cover scalar entries, one line of differential modifications, static
 * modifications looked up by name, and an enzyme table under a section header. ReadBuildixSettings
 * reports out-of-range masses as flags, which BuildixOutOfRangeMessage turns into text. The static
 * modification names must already be filled in, for example from BuildixStaticModifications,
 * because reading and writing skip every entry whose name is empty. BuildixArguments builds the
 * command-line options for a build run.
 */
#include "search/BuildixSettings.h"

#include "search/DefaultParamTexts.h"
#include "search/ParamFile.h"

#include "document/EnzymeTable.h"
#include "platform/core/Numbers.h"

#include <QRegularExpression>

namespace zar {
namespace {

constexpr const char* kEnzymeSection = "[SORVEX_ENZYME_INFO]";
// A differential modification without residues is written with this residue and mass 0, so
// that the line keeps its six fields and the other modifications read back.
constexpr const char* kEmptyDifferentialResidue = "X";

// These two slots get no name, so reads and writes of the static modifications pass over them.
bool IsProteinTerminusEntry(int index) {
    return index == 1 || index == 3;
}

QStringList Words(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // SkipEmptyParts stops leading or trailing blanks from producing empty words.
    return text.split(blanks, Qt::SkipEmptyParts);
}

}  // namespace

std::array<StaticModification, ModificationTables::kStaticCount>
BuildixSettings::BuildixStaticModifications() {
    std::array<StaticModification, ModificationTables::kStaticCount> mods;
    for (int i = 0; i < ModificationTables::kStaticCount; ++i) {
        if (IsProteinTerminusEntry(i)) continue;
        mods[static_cast<std::size_t>(i)].name =
            ParamDefaultText(kStaticModificationNamesFirst + i);
    }
    return mods;
}

BuildixReadResult ReadBuildixSettings(const CParamFile& file, BuildixSettings& s) {
    BuildixReadResult result;
    // Only whether database_name was present is reported; the return values of the other lookups
    // are ignored.
    result.hasDatabaseName = file.GetEntryString(QStringLiteral("database_name"), s.databaseName);
    file.GetEntryString(QStringLiteral("sort_directory"), s.sortDirectory);
    file.GetEntryString(QStringLiteral("sort_program"), s.sortProgram);
    file.GetEntryInt(QStringLiteral("enzyme_number"), s.enzymeNumber);
    file.GetEntryInt(QStringLiteral("protein_or_nucleotide_dbase"), s.databaseType);
    file.GetEntryInt(QStringLiteral("nucleotide_reading_frames"), s.readingFrames);
    file.GetEntryInt(QStringLiteral("use_mono/avg_masses"), s.massType);
    file.GetEntryDouble(QStringLiteral("min_peptide_mass"), s.lowMass);
    file.GetEntryDouble(QStringLiteral("max_peptide_mass"), s.highMass);
    file.GetEntryInt(QStringLiteral("max_num_internal_cleavage_sites"), s.maxCleavageSites);
    file.GetEntryInt(QStringLiteral("max_num_differential_AA_per_mod"), s.maxDifferentialPerMod);

    QString diff;
    if (file.GetEntryString(QStringLiteral("diff_search_options"), diff)) {
        // Read as "%lf %s %lf %s %lf %s": the pairs count only when all six fields are there.
        const QStringList words = Words(diff);
        std::array<DifferentialModification, ModificationTables::kDifferentialCount> read;
        int fields = 0;
        // Pair i takes words 2i (mass) and 2i+1 (residues). A mass that fails to parse, or a
        // missing word, stops the count.
        for (int i = 0; i < ModificationTables::kDifferentialCount; ++i) {
            const int at = 2 * i;
            double mass = 0.0;
            if (at >= words.size() || !ParseDouble(words[at], mass)) break;
            ++fields;
            if (at + 1 >= words.size()) break;
            ++fields;
            read[static_cast<std::size_t>(i)] = {words[at + 1], mass};
        }
        // The pairs are applied all or nothing. A line with one word too few leaves every entry of
        // s.diffMods as it was.
        if (fields == 2 * ModificationTables::kDifferentialCount) {
            for (std::size_t i = 0; i < read.size(); ++i) {
                const DifferentialModification& d = read[i];
                s.diffMods[i] = {};
                // Empty residues or a zero mass clear the slot. This is how the "0.0000 X"
                // placeholder written below reads back as empty.
                if (d.residues.isEmpty() || d.mass == 0.0) continue;
                // An out-of-range differential mass is still stored and only flagged. An
                // out-of-range static mass below is skipped, so that modification keeps its
                // previous mass.
                if (!ModificationTables::IsMassInRange(d.mass)) result.diffOutOfRange = true;
                s.diffMods[i] = {d.residues, d.mass};
            }
        }
    }

    for (StaticModification& m : s.staticMods) {
        if (m.name.isEmpty()) continue;
        double mass = 0.0;
        // A missing entry leaves that modification's current mass in place.
        if (!file.GetEntryDouble(m.name, mass)) continue;
        if (!ModificationTables::IsMassInRange(mass)) {
            result.staticOutOfRange = true;
            continue;
        }
        m.mass = mass;
    }
    return result;
}

QString BuildixOutOfRangeMessage(const BuildixReadResult& result) {
    QString text = QStringLiteral("Error in buildix.params file. \n") +
                   QStringLiteral("The following values are out of range:\n");
    // When neither flag is set, the text is only the two heading lines.
    if (result.diffOutOfRange)
        text += QStringLiteral("    One or more Differential Modifications\n");
    if (result.staticOutOfRange)
        text += QStringLiteral("    C-terminus, N-terminus or Amino Acid Mass Modifications\n");
    return text;
}

bool WriteBuildixSettings(CParamFile& file, const BuildixSettings& s, const EnzymeRecord* enzymes) {
    // The && chain stops at the first failed write and returns false, but entries written before
    // it stay changed in the file.
    const bool entriesWritten =
        file.SetEntryString(QStringLiteral("database_name"), s.databaseName) &&
        file.SetEntryString(QStringLiteral("sort_directory"), s.sortDirectory) &&
        file.SetEntryString(QStringLiteral("sort_program"), s.sortProgram) &&
        file.SetEntryInt(QStringLiteral("enzyme_number"), s.enzymeNumber) &&
        file.SetEntryInt(QStringLiteral("protein_or_nucleotide_dbase"), s.databaseType) &&
        file.SetEntryInt(QStringLiteral("nucleotide_reading_frames"), s.readingFrames) &&
        file.SetEntryInt(QStringLiteral("use_mono/avg_masses"), s.massType) &&
        file.SetEntryDouble(QStringLiteral("min_peptide_mass"), s.lowMass) &&
        file.SetEntryDouble(QStringLiteral("max_peptide_mass"), s.highMass) &&
        file.SetEntryInt(QStringLiteral("max_num_internal_cleavage_sites"), s.maxCleavageSites);
    if (!entriesWritten) return false;

    QStringList pairs;
    for (const DifferentialModification& d : s.diffMods) {
        // Residues are trimmed and upper-cased. A blank slot is written as zero mass with the
        // placeholder residue, so every pair keeps both of its fields.
        if (d.residues.trimmed().isEmpty())
            pairs << QCFormat("%2.4f %s", 0.0, kEmptyDifferentialResidue);
        else
            pairs << QCFormat("%2.4f ", d.mass) + d.residues.trimmed().toUpper();
    }
    if (!file.SetEntryString(QStringLiteral("diff_search_options"), pairs.join(QLatin1Char(' '))))
        return false;

    for (const StaticModification& m : s.staticMods) {
        if (!m.name.isEmpty() && !file.SetEntryDouble(m.name, m.mass)) return false;
    }

    // With no enzyme table, the named entries are written and the enzyme section is left
    // untouched.
    if (!enzymes) return true;
    int line = file.IndexOfLineStartingWith(QString::fromLatin1(kEnzymeSection));
    if (line < 0) {
        file.AppendLine(QString::fromLatin1(kEnzymeSection) + QLatin1Char('\n'));
        // A header appended here becomes the file's last line, so every slot row is appended after
        // it.
        line = file.GetLineCount() - 1;
    }
    // Slot i always goes to the line i after the header, overwriting whatever is there. An unnamed
    // slot writes a blank line, so the slots after it keep their positions. For example, a named
    // slot 2 with no cleavage and no blocking becomes "2." tab name, four tabs, sense, tab "-",
    // two tabs "-".
    for (int i = 0; i < BuildixSettings::kEnzymeSlots; ++i) {
        const EnzymeRecord& e = enzymes[i];
        QString text = QStringLiteral("\n");
        if (!e.name.isEmpty()) {
            text = QStringLiteral("%1.\t%2\t\t\t\t%3").arg(i).arg(e.name).arg(e.sense);
            text +=
                e.cleavage.isEmpty() ? QStringLiteral("\t-") : QStringLiteral("\t") + e.cleavage;
            text += e.blocking.isEmpty() ? QStringLiteral("\t\t-")
                                         : QStringLiteral("\t\t") + e.blocking;
            text += QLatin1Char('\n');
        }
        const int index = line + 1 + i;
        if (index < file.GetLineCount())
            file.SetLine(index, text);
        else
            file.AppendLine(text);
    }
    return true;
}

bool ReadBuildixEnzyme(const CParamFile& file, int number, EnzymeRecord& enzyme) {
    return ReadEnzymeRow(file, QString::fromLatin1(kEnzymeSection), number, enzyme);
}

bool ReadEnzymeRow(const CParamFile& file, const QString& sectionHeader, int number,
                   EnzymeRecord& enzyme) {
    const int section = file.IndexOfLineStartingWith(sectionHeader);
    if (section < 0) return false;
    const QString prefix = QStringLiteral("%1.").arg(number);
    // Every line after the header is searched, even beyond the section. The first line whose first
    // word is "N." wins, so "2." does not match "12.".
    for (int i = section + 1; i < file.GetLineCount(); ++i) {
        const QStringList words = Words(file.GetLine(i));
        if (words.isEmpty() || words.front() != prefix) continue;
        // The number, then the record's text form "name sense cleavage blocking".
        return ParseEnzymeRecord(words.mid(1).join(QLatin1Char(' ')), enzyme) >= 2;
    }
    return false;
}

QStringList BuildixArguments(bool includeDuplicates, const QString& fastaName,
                             const QString& indexedName, bool useEnzyme, int minLength,
                             int maxLength) {
    // Including duplicates gives -U-, and excluding them gives -U+. The length limits -E and -S
    // are added only when no enzyme is used.
    QStringList args = {includeDuplicates ? QStringLiteral("-U-") : QStringLiteral("-U+"),
                        QStringLiteral("-D") + fastaName, QStringLiteral("-O") + indexedName};
    if (!useEnzyme)
        args << QStringLiteral("-E%1").arg(minLength) << QStringLiteral("-S%1").arg(maxLength);
    return args;
}

}  // namespace zar
