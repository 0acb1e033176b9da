/*
 * Builds an indexed peptide database from a fasta file. Each entry, or each translated reading
 * frame of a nucleotide entry, is split into peptides, with one row per count of each differential
 * modification, and the rows are sorted by mass and, unless kept, merged when equal. A peptide
 * table and its binary index are then written in batches, a description is written, and
 * ReplaceDatabase commits the tables, indexes the proteins, commits the description and deletes
 * the older file set. There are two file sets, plain and ".alt", sharing one description: a build
 * writes the set the description does not name, so the old database stays whole until the new
 * description replaces it.
 */
#include "tools/buildix/IndexedDatabaseBuilder.h"

#include "databases/FastaIndexBuilder.h"
#include "databases/FastaIndexRecord.h"
#include "databases/FastaReader.h"
#include "databases/FastaUtilities.h"
#include "databases/NucleotideTranslation.h"
#include "databases/PepmapRules.h"
#include "databases/SequenceMasses.h"

#include "document/IndexedDatabaseHeader.h"
#include "platform/core/Numbers.h"
#include "platform/core/Paths.h"
#include "platform/core/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace zar {
namespace {

// addPeptide's three nested loops and the "x/y/z" counts in each peptide header use indexes 0 to 2
// of arrays this long.
constexpr int kDiffCount = ModificationTables::kDifferentialCount;
// Progress is reported once per this many proteins.
constexpr int kProgressProteins = 100;
// The protein's reference in a peptide header is cut to this many characters.
constexpr int kMaxReferenceChars = 100;
// The most residues one differential modification may carry in a peptide, whatever the file
// says: it bounds the variants of a peptide.
constexpr int kMaxModifiedPerMod = 20;
// While the peptides are written, a stop is looked for once per this many.
constexpr std::int32_t kProgressRows = 100000;
// Output is written in batches of this many bytes.
constexpr qsizetype kWriteBatchBytes = 1 << 20;
// Progress runs from 0 to this; the digest takes the first half.
constexpr qint64 kPercentSpan = 100;

// Rows refer to a source by its index in the vector, and Letters views its residues, so sources
// must not be reordered or changed once rows point at them.
struct SequenceSource {
    std::string residues;  // upper-case letters, or the translated frame
    int protein = 0;       // entry number in the original database, from 1
    int frame = 0;         // 0 for a protein database, 1 to 6 for a nucleotide one
};

// One peptide variant: a slice of a source plus, for each differential modification, how many of
// its residues carry it; mass already includes the terminal groups and all modifications.
struct PeptideRow {
    double mass = 0.0;
    std::int32_t source = 0;
    std::int32_t start = 0;  // 0-based in the source's residues
    std::int32_t length = 0;
    std::array<std::uint8_t, kDiffCount> counts{};
};

// eligible is indexed by upper-case letter byte; only 'A' to 'Z' are ever set.
struct ActiveModification {
    double mass = 0.0;
    bool eligible[256] = {};
};

// Appends rows for each source it is given; it keeps references to the caller's vectors and
// options, so it must not outlive them.
class Digester {
  public:
    Digester(const IndexedDatabaseBuildOptions& options, std::vector<SequenceSource>& sources,
             std::vector<PeptideRow>& rows)
        : options_(options), sources_(sources), rows_(rows) {
        const BuildixSettings& s = options.settings;
        // massType 1 picks the table that DescriptionLines records as "monoisotopic".
        const SequenceMassTable plain = SequenceMassTable::For(s.massType == 1);
        // residueOf_ keeps the unmodified masses and decides only which characters are residues (a
        // zero mass means not a residue); masses_ also gets the static modifications.
        residueOf_ = plain.residue;
        masses_ = plain.residue;
        // Static modifications change the residue masses; the terminal ones every peptide.
        for (int i = ModificationTables::kFirstResidueEntry; i < ModificationTables::kStaticCount;
             ++i) {
            const StaticModification& m = s.staticMods[static_cast<std::size_t>(i)];
            // "add_G_Glycine" names the residue by its fifth character.
            if (m.name.size() < 5 || m.mass == 0.0) continue;
            // The letter is assumed upper case; the same mass is added to its lower-case twin, so
            // "add_C_Cysteine" at 57.021 raises both 'C' and 'c' by 57.021.
            const char letter = m.name[4].toLatin1();
            masses_[static_cast<unsigned char>(letter)] += m.mass;
            masses_[static_cast<unsigned char>(letter - 'A' + 'a')] += m.mass;
        }
        // Every peptide's mass starts from two hydrogens plus a hydroxyl plus both terminal static
        // modifications; addPeptide then adds each residue's mass.
        terminal_ = 2.0 * plain.h + plain.oh +
                    s.staticMods[ModificationTables::kCtermPeptideEntry].mass +
                    s.staticMods[ModificationTables::kNtermPeptideEntry].mass;
        for (int i = 0; i < kDiffCount; ++i) {
            const DifferentialModification& d = s.diffMods[static_cast<std::size_t>(i)];
            // A modification with no mass or no residues stays inactive: its most count is 0, so
            // it never appears in a row.
            if (d.mass == 0.0 || d.residues.trimmed().isEmpty()) continue;
            ActiveModification a;
            a.mass = d.mass;
            for (QChar c : d.residues.toUpper()) {
                const char l = c.toLatin1();
                if (l >= 'A' && l <= 'Z') a.eligible[static_cast<unsigned char>(l)] = true;
            }
            mods_[static_cast<std::size_t>(i)] = a;
            active_[static_cast<std::size_t>(i)] = true;
        }
        // The count is held to 0 through 20; at 0 only the unmodified variant is produced.
        perMod_ = std::clamp(s.maxDifferentialPerMod, 0, kMaxModifiedPerMod);
        // The cleavage rule is built only for enzyme digests; without one digestStretch takes
        // every length in range.
        if (options.useEnzyme) {
            rule_ = MakePepmapRule(options.enzyme.sense, options.enzyme.cleavage,
                                   options.enzyme.blocking);
        }
    }

    // Digests one source: every stretch of letters that have a residue mass on its own.
    void digest(std::int32_t source) {
        // Characters with no residue mass split the sequence: for "AB#CD" with '#' massless, [0,2)
        // and [3,5) are digested separately and no peptide spans the break.
        const std::string& s = sources_[static_cast<std::size_t>(source)].residues;
        std::size_t a = 0;
        while (a < s.size()) {
            while (a < s.size() && !isResidue(s[a])) ++a;
            std::size_t b = a;
            while (b < s.size() && isResidue(s[b])) ++b;
            // At the end of the sequence b equals a, nothing is digested and the loop ends.
            if (b > a) digestStretch(source, s, static_cast<int>(a), static_cast<int>(b));
            a = b;
        }
    }

  private:
    bool isResidue(char c) const { return residueOf_[static_cast<unsigned char>(c)] != 0.0; }

    void digestStretch(std::int32_t source, const std::string& s, int a, int b) {
        // Without an enzyme every start takes every length from minLength to maxLength that fits:
        // a 5-residue stretch with lengths 2 to 3 gives 4 + 3 = 7 peptides, with no mass window
        // applied.
        if (!options_.useEnzyme) {
            const int minLength = std::max(1, options_.minLength);
            for (int start = a; start < b; ++start)
                for (int length = minLength; length <= options_.maxLength && start + length <= b;
                     ++length)
                    addPeptide(source, s, start, length);
            return;
        }
        // Cleavage positions are relative to the stretch, hence the a offset below; consecutive
        // sites bound one piece, so an empty site list gives no pieces.
        const QString stretch = QString::fromLatin1(s.data() + a, b - a);
        const std::vector<int> sites = FindCleavageSites(rule_, stretch);
        const int pieces = static_cast<int>(sites.size()) - 1;
        // A negative setting counts as no missed cleavages; each peptide joins from 1 to missed +
        // 1 pieces.
        const int missed = std::max(0, options_.settings.maxCleavageSites);
        // Sites {0,3,7,10} with one missed cleavage give 0-3, 0-7, 3-7, 3-10 and 7-10: five
        // peptides.
        for (int i = 0; i < pieces; ++i)
            for (int j = i; j < pieces && j - i <= missed; ++j)
                addPeptide(
                    source, s, a + sites[static_cast<std::size_t>(i)],
                    sites[static_cast<std::size_t>(j) + 1] - sites[static_cast<std::size_t>(i)]);
    }

    // Adds one row for each combination of differential modification counts that the peptide's
    // residues can hold.
    void addPeptide(std::int32_t source, const std::string& s, int start, int length) {
        double base = terminal_;
        // Residues that may carry each set of modifications (bit i: modification i).
        std::array<int, 1 << kDiffCount> byMask{};
        for (int k = start; k < start + length; ++k) {
            const unsigned char c = static_cast<unsigned char>(s[static_cast<std::size_t>(k)]);
            base += masses_[c];
            unsigned mask = 0;
            for (int m = 0; m < kDiffCount; ++m)
                if (active_[static_cast<std::size_t>(m)] &&
                    mods_[static_cast<std::size_t>(m)].eligible[c])
                    mask |= 1u << m;
            ++byMask[mask];
        }
        // Residues available to each group of modifications.
        std::array<int, 1 << kDiffCount> available{};
        // available[group] counts residues eligible for at least one modification of the group:
        // with modification 0 on S and 1 on STY, "STA" gives available 1, 2 and 2 for groups {0},
        // {1} and {0,1}.
        for (unsigned group = 1; group < byMask.size(); ++group)
            for (unsigned mask = 1; mask < byMask.size(); ++mask)
                if (mask & group) available[group] += byMask[mask];
        // Each count is capped by the per-modification limit and by the residues that can take it
        // alone.
        std::array<int, kDiffCount> most{};
        for (int m = 0; m < kDiffCount; ++m)
            most[static_cast<std::size_t>(m)] =
                active_[static_cast<std::size_t>(m)] ? std::min(perMod_, available[1u << m]) : 0;

        // The all-zero combination is the unmodified peptide, so every digested peptide gives at
        // least one candidate.
        std::array<int, kDiffCount> k{};
        for (k[0] = 0; k[0] <= most[0]; ++k[0])
            for (k[1] = 0; k[1] <= most[1]; ++k[1])
                for (k[2] = 0; k[2] <= most[2]; ++k[2]) {
                    // Each modified residue is a residue of its own: every group of
                    // modifications must find enough residues (Hall's condition).
                    bool fits = true;
                    // In the "STA" example, one of modification 0 and two of modification 1 need
                    // three residues from group {0,1}, which has two, so that combination is
                    // skipped while one and one fits.
                    for (unsigned group = 1; group < available.size() && fits; ++group) {
                        int wanted = 0;
                        for (int m = 0; m < kDiffCount; ++m)
                            if (group & (1u << m)) wanted += k[static_cast<std::size_t>(m)];
                        fits = wanted <= available[group];
                    }
                    if (!fits) continue;
                    double mass = base;
                    for (int m = 0; m < kDiffCount; ++m)
                        mass += k[static_cast<std::size_t>(m)] *
                                mods_[static_cast<std::size_t>(m)].mass;
                    // The mass window applies only to enzyme digests; without one every variant is
                    // kept and DescriptionLines takes the range from the rows.
                    if (options_.useEnzyme &&
                        (mass < options_.settings.lowMass || mass > options_.settings.highMass))
                        continue;
                    PeptideRow row;
                    row.mass = mass;
                    row.source = source;
                    row.start = start;
                    row.length = length;
                    // Counts never exceed 20, the clamp on perMod_, so they fit a byte.
                    for (int m = 0; m < kDiffCount; ++m)
                        row.counts[static_cast<std::size_t>(m)] =
                            static_cast<std::uint8_t>(k[static_cast<std::size_t>(m)]);
                    rows_.push_back(row);
                }
    }

    // References to the caller's objects; rows_ grows as sources are digested.
    const IndexedDatabaseBuildOptions& options_;
    std::vector<SequenceSource>& sources_;
    std::vector<PeptideRow>& rows_;
    ResidueMassTable residueOf_{};
    ResidueMassTable masses_{};
    double terminal_ = 0.0;
    std::array<ActiveModification, kDiffCount> mods_{};
    std::array<bool, kDiffCount> active_{};
    int perMod_ = 0;
    PepmapRule rule_;
};

// A view into the source's string: valid only while that string is unchanged.
std::string_view Letters(const std::vector<SequenceSource>& sources, const PeptideRow& r) {
    return std::string_view(sources[static_cast<std::size_t>(r.source)].residues)
        .substr(static_cast<std::size_t>(r.start), static_cast<std::size_t>(r.length));
}

// The first word of a header, blank-free, at most kMaxReferenceChars characters.
QByteArray ReferenceOf(const QByteArray& rawHeader) {
    // "ABC_1 some protein" gives "ABC_1", split at a space or tab; an empty header gives "-"; the
    // result is cut to 100 characters.
    const QString text = FastaHeaderText(rawHeader).trimmed();
    QString word = text.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('\t'), 0, 0);
    if (word.isEmpty()) word = QStringLiteral("-");
    return word.left(kMaxReferenceChars).toUtf8();
}

// The index file holds each record's in-memory bytes, padding included, so its layout is that of
// FastaIndexRecord on the building machine.
void AppendRecord(QByteArray& out, const FastaIndexRecord& record) {
    char bytes[sizeof record];
    std::memcpy(bytes, &record, sizeof record);
    out.append(bytes, sizeof record);
}

// Only the message is set; ok stays at its default, and BuildIndexedDatabase sets it itself on
// success.
IndexedDatabaseBuildResult Failure(const QString& message) {
    IndexedDatabaseBuildResult r;
    r.message = message;
    return r;
}

QString NumberText(double value) {
    return QString::fromStdString(DoubleToText(value));
}

// "Cterm=57.02 C=57.021": the static modifications that change a mass.
QString StaticText(const BuildixSettings& s) {
    QStringList tokens;
    const double cterm = s.staticMods[ModificationTables::kCtermPeptideEntry].mass;
    const double nterm = s.staticMods[ModificationTables::kNtermPeptideEntry].mass;
    if (cterm != 0.0) tokens << QStringLiteral("Cterm=") + NumberText(cterm);
    if (nterm != 0.0) tokens << QStringLiteral("Nterm=") + NumberText(nterm);
    for (int i = ModificationTables::kFirstResidueEntry; i < ModificationTables::kStaticCount;
         ++i) {
        const StaticModification& m = s.staticMods[static_cast<std::size_t>(i)];
        if (m.name.size() < 5 || m.mass == 0.0) continue;
        tokens << QString(m.name[4]) + QLatin1Char('=') + NumberText(m.mass);
    }
    return tokens.join(QLatin1Char(' '));
}

// "(M 15.9949) (STY 79.9663)".
QString DifferentialText(const BuildixSettings& s) {
    QStringList groups;
    for (const DifferentialModification& d : s.diffMods) {
        if (d.mass == 0.0 || d.residues.trimmed().isEmpty()) continue;
        groups << QStringLiteral("(%1 %2)").arg(d.residues.trimmed().toUpper(), NumberText(d.mass));
    }
    return groups.join(QLatin1Char(' '));
}

// "No_Enzyme" both when no enzyme is used and when the enzyme has no name.
QString EnzymeNameOf(const IndexedDatabaseBuildOptions& o) {
    if (!o.useEnzyme || o.enzyme.name.isEmpty()) return QStringLiteral("No_Enzyme");
    return o.enzyme.name;
}

}  // namespace

namespace {

// The description name gets the extension only when it does not contain it; the set tag goes
// before the suffixes, so "human" gives "human.proteins.idx" and, for the alternate set,
// "human.alt.proteins.idx", both under one description file.
IndexedDatabaseFiles FilesOf(const QString& indexedName, const QString& setTag) {
    QString header = indexedName;
    if (!header.contains(QLatin1String(kIndexedDatabaseExtension)))
        header += QLatin1String(kIndexedDatabaseExtension);
    QString base = header;
    if (base.endsWith(QLatin1String(kIndexedDatabaseExtension)))
        base.chop(static_cast<qsizetype>(qstrlen(kIndexedDatabaseExtension)));
    base += setTag;
    return {header, base + QStringLiteral(".proteins.idx"), base + QStringLiteral(".peptides"),
            base + QStringLiteral(".peptides.idx")};
}

// Whether the description names a file of the set.
bool NamesSet(const IndexedDatabaseHeader& header, const IndexedDatabaseFiles& set) {
    // Matching either file name is enough, and only file names are compared, not folders.
    return header.indexName == QFileInfo(set.proteinIndex).fileName() ||
           header.peptideTableName == QFileInfo(set.peptideTable).fileName();
}

bool HeaderNamesSet(const IndexedDatabaseFiles& set) {
    // A missing or unreadable description names no set.
    if (!QFileInfo::exists(set.header)) return false;
    IndexedDatabaseHeader header;
    return ReadIndexedDatabaseHeader(set.header, header).ok() && NamesSet(header, set);
}

}  // namespace

IndexedDatabaseFiles IndexedDatabaseFiles::For(const QString& indexedName) {
    return FilesOf(indexedName, QString());
}

IndexedDatabaseFiles IndexedDatabaseFiles::AlternateFor(const QString& indexedName) {
    return FilesOf(indexedName, QStringLiteral(".alt"));
}

// The alternate set only when the description names it; otherwise, including when no description
// exists, the plain set.
IndexedDatabaseFiles IndexedDatabaseFiles::InUse(const QString& indexedName) {
    const IndexedDatabaseFiles alternate = AlternateFor(indexedName);
    return HeaderNamesSet(alternate) ? alternate : For(indexedName);
}

// The set the description does not name: builds alternate between plain and ".alt", and the first
// build uses the plain set.
IndexedDatabaseFiles IndexedDatabaseFiles::ForNewBuild(const QString& indexedName) {
    const IndexedDatabaseFiles first = For(indexedName);
    return HeaderNamesSet(first) ? AlternateFor(indexedName) : first;
}

namespace {

// The names the description records, as blank-free words.
struct RecordedNames {
    // The description is split into words at blanks, which is why NamesToRecord refuses names with
    // a space or tab.
    QString fasta;  // by its name when it lies beside the description, else by its whole path
    QString proteinIndex;
    QString peptideTable;
};

// What the digest of a database gives: every protein or reading frame, the proteins'
// references (by entry number from 1) and the peptides.
struct DigestedDatabase {
    std::vector<SequenceSource> sources;
    std::vector<QByteArray> references;
    std::vector<PeptideRow> rows;
    int proteins = 0;
};

// Empty when every name can be recorded; else what cannot.
QString NamesToRecord(const IndexedDatabaseBuildOptions& options, const IndexedDatabaseFiles& files,
                      RecordedNames& names) {
    const QFileInfo fastaInfo(options.fastaPath);
    const QFileInfo headerInfo(files.header);
    names.fasta = fastaInfo.absoluteDir() == headerInfo.absoluteDir()
                      ? fastaInfo.fileName()
                      : fastaInfo.absoluteFilePath();
    names.proteinIndex = QFileInfo(files.proteinIndex).fileName();
    names.peptideTable = QFileInfo(files.peptideTable).fileName();
    for (const QString& word : {names.fasta, names.proteinIndex, names.peptideTable}) {
        if (word.contains(QLatin1Char(' ')) || word.contains(QLatin1Char('\t')))
            return QStringLiteral(
                       "The name %1 contains a blank, which the indexed "
                       "database cannot record")
                .arg(word);
    }
    return QString();
}

// Digests every entry, then sorts the peptides by mass (and merges equal ones unless they are
// kept). Empty when done; else what went wrong.
QString DigestDatabase(const IndexedDatabaseBuildOptions& options, const WorkProgress& progress,
                       DigestedDatabase& digested) {
    const BuildixSettings& s = options.settings;
    // databaseType 1 is nucleotide, as DescriptionLines records it.
    const bool nucleotide = s.databaseType == 1;
    CFastaReader reader;
    if (!reader.open(options.fastaPath))
        return QStringLiteral("Unable to open the fasta database %1").arg(options.fastaPath);
    const qint64 size = reader.fileSize();
    std::vector<SequenceSource>& sources = digested.sources;
    std::vector<PeptideRow>& rows = digested.rows;
    int& proteins = digested.proteins;
    try {
        Digester digester(options, sources, rows);
        progress.status(QStringLiteral("Digesting %1").arg(options.fastaPath));
        FastaEntryStart entry;
        std::string residues;
        while (reader.nextEntry(entry)) {
            if (progress.cancelled()) return QStringLiteral("Cancelled");
            // Entry numbers start at 1; references[protein - 1] holds that entry's reference, as
            // WritePeptides reads it.
            ++proteins;
            digested.references.push_back(ReferenceOf(entry.header));
            residues.clear();
            reader.readResidues(residues);
            if (!nucleotide) {
                sources.push_back({residues, proteins, 0});
                digester.digest(static_cast<std::int32_t>(sources.size() - 1));
            } else {
                // readingFrames 1 gives frames 1-3, 2 gives frames 4-6, and any other value all
                // six.
                const int first = s.readingFrames == 2 ? 4 : 1;
                const int last = s.readingFrames == 1 ? 3 : 6;
                for (int frame = first; frame <= last; ++frame) {
                    sources.push_back({TranslateFrame(residues, frame), proteins, frame});
                    digester.digest(static_cast<std::int32_t>(sources.size() - 1));
                }
            }
            // The digest fills the first half of the progress: position 300 of 1000 bytes reports
            // 300 * 100 / 1000 / 2 = 15.
            if (proteins % kProgressProteins == 0 && size > 0)
                progress.percent(static_cast<int>(reader.position() * kPercentSpan / size / 2));
        }
        // nextEntry stops both at the end and on an error, so the error is told apart only after
        // the loop.
        if (reader.readFailed())
            return QStringLiteral("Problem reading the database %1").arg(options.fastaPath);
        // Nothing to index: no files are written, and a database that was there stays.
        if (proteins == 0)
            return QStringLiteral("The fasta database %1 holds no entries").arg(options.fastaPath);

        progress.status(QStringLiteral("Sorting %1 peptides").arg(rows.size()));
        // Ties are broken down to source and start, so the order is complete and does not depend
        // on std::sort; equal peptides end up adjacent.
        std::sort(rows.begin(), rows.end(), [&sources](const PeptideRow& a, const PeptideRow& b) {
            if (a.mass != b.mass) return a.mass < b.mass;
            const int text = Letters(sources, a).compare(Letters(sources, b));
            if (text != 0) return text < 0;
            if (a.counts != b.counts) return a.counts < b.counts;
            if (a.source != b.source) return a.source < b.source;
            return a.start < b.start;
        });
        if (!options.keepDuplicates) {
            // Equal letters with equal modifications have equal masses, so they are neighbours.
            const auto same = [&sources](const PeptideRow& a, const PeptideRow& b) {
                return a.counts == b.counts && Letters(sources, a) == Letters(sources, b);
            };
            // std::unique keeps the first of each run, which by the sort is the lowest source
            // index and start: the earliest occurrence.
            rows.erase(std::unique(rows.begin(), rows.end(), same), rows.end());
        }
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Not enough memory to build the indexed database");
    }
    return QString();
}

// The peptide table and its index, in batches; false when a stop was asked for.
bool WritePeptides(const DigestedDatabase& digested, const WorkProgress& progress,
                   AtomicTextWriter& table, AtomicTextWriter& tableIndex) {
    QByteArray text;
    QByteArray records;
    qint64 offset = 0;
    std::int32_t number = 0;
    for (const PeptideRow& r : digested.rows) {
        // A stop is looked for at row 0 and every 100000 rows after; a stop returns before
        // anything is committed.
        if (number % kProgressRows == 0 && progress.cancelled()) return false;
        const SequenceSource& src = digested.sources[static_cast<std::size_t>(r.source)];
        const std::string header =
            CFormat("%d %d-%d %d %d/%d/%d %.5f ", src.protein, r.start + 1, r.start + r.length,
                    src.frame, r.counts[0], r.counts[1], r.counts[2], r.mass) +
            digested.references[static_cast<std::size_t>(src.protein - 1)].toStdString();
        FastaIndexRecord record;
        // Entry numbers run from 1; offset is where this entry's '>' will fall, so the record
        // points one byte past it at the header, and headerLength counts the newline too: a
        // 30-character first header gives offset 1 and length 31.
        record.entryNumber = ++number;
        record.offset = offset + 1;
        record.headerLength = static_cast<std::int32_t>(header.size() + 1);
        record.mass = r.mass;
        AppendRecord(records, record);
        const std::string_view letters = Letters(digested.sources, r);
        const QByteArray lines =
            SequenceLines(QByteArray(letters.data(), static_cast<qsizetype>(letters.size())));
        text += '>';
        text += QByteArray(header.data(), static_cast<qsizetype>(header.size()));
        text += '\n';
        text += lines;
        // Tracks the table's byte length: '>', header, newline, then the sequence lines.
        offset += 1 + static_cast<qint64>(header.size()) + 1 + lines.size();
        // Table text and index records are flushed independently, each once it reaches 1 MiB.
        if (text.size() >= kWriteBatchBytes) {
            table.writeBytes(text);
            text.clear();
        }
        if (records.size() >= kWriteBatchBytes) {
            tableIndex.writeBytes(records);
            records.clear();
        }
    }
    // A closing record, numbered one past the last entry, holds the table's full byte length, so
    // every real entry has a following record.
    FastaIndexRecord closing;
    closing.entryNumber = number + 1;
    closing.offset = offset;
    AppendRecord(records, closing);
    // Writes whatever is left, possibly nothing.
    table.writeBytes(text);
    tableIndex.writeBytes(records);
    return true;
}

// The description's key lines, in the order the file keeps them.
QStringList DescriptionLines(const IndexedDatabaseBuildOptions& options, const RecordedNames& names,
                             const DigestedDatabase& digested) {
    const BuildixSettings& s = options.settings;
    const std::vector<PeptideRow>& rows = digested.rows;
    double low = s.lowMass;
    double high = s.highMass;
    // With an enzyme the range is the configured one; without one it spans the sorted rows: 402.2
    // to 3011.7 gives 402 and 3012, and no rows give 0 and 0.
    if (!options.useEnzyme) {
        low = rows.empty() ? 0.0 : std::floor(rows.front().mass);
        high = rows.empty() ? 0.0 : std::ceil(rows.back().mass);
    }
    return {
        QString::fromLatin1(kIndexedDatabaseMagic),
        QStringLiteral("OrigDatabaseName: ") + names.fasta,
        QStringLiteral("IndexName: ") + names.proteinIndex,
        QStringLiteral("NumberOfProteins: %1").arg(digested.proteins),
        QStringLiteral("OrigDatabaseType: ") +
            (s.databaseType == 1 ? QStringLiteral("Nucleotide") : QStringLiteral("Protein")),
        QStringLiteral("MinimumMass: ") + NumberText(low),
        QStringLiteral("MaximumMass: ") + NumberText(high),
        QStringLiteral("EnzymeName: ") + EnzymeNameOf(options),
        QStringLiteral("MassType: ") +
            (s.massType == 1 ? QStringLiteral("monoisotopic") : QStringLiteral("average")),
        QStringLiteral("NumIntCleavageSites: %1").arg(options.useEnzyme ? s.maxCleavageSites : 0),
        QStringLiteral("StaticModifications: ") + StaticText(s),
        QStringLiteral("DifferentialModifications: ") + DifferentialText(s),
        QStringLiteral("PeptideTableName: ") + names.peptideTable,
        QStringLiteral("NumberOfPeptides: %1").arg(rows.size()),
    };
}

// Puts the written tables in place, indexes the proteins and replaces the description, then
// removes the set the old description named. Empty when done; else what failed, with what this
// build made taken away: no description names it.
QString ReplaceDatabase(const IndexedDatabaseBuildOptions& options,
                        const IndexedDatabaseFiles& files, const IndexedDatabaseFiles& previous,
                        const WorkProgress& progress, AtomicTextWriter& table,
                        AtomicTextWriter& tableIndex, AtomicTextWriter& header) {
    // Removes only this build's three files; the description file is shared by both sets and,
    // until it is committed, still names the old set.
    const auto unfinished = [&files](const QString& message) {
        for (const QString& made : {files.peptideTable, files.peptideIndex, files.proteinIndex})
            QFile::remove(made);
        return message;
    };
    const QString writeFailure =
        QStringLiteral("Unable to write the indexed database %1").arg(files.header);
    // The tables are committed before protein indexing, so a failure here leaves the old
    // description and its set untouched.
    if (!table.commit() || !tableIndex.commit()) return unfinished(writeFailure);
    progress.status(QStringLiteral("Indexing the proteins of %1").arg(options.fastaPath));
    // Only the caller's cancel flag is passed on, so the protein indexer can be stopped, but none
    // of the caller's other progress settings reach it.
    WorkProgress quiet;
    quiet.cancelFlag = progress.cancelFlag;
    // Uses the same nucleotide and mass-type choices as the digest, so the protein index matches
    // the peptides.
    const CFastaIndexBuilder proteinIndexer(options.settings.databaseType == 1,
                                            SequenceMassTable::For(options.settings.massType == 1));
    const FastaIndexBuildResult indexed =
        proteinIndexer.build(options.fastaPath, quiet, files.proteinIndex);
    if (!indexed.status.ok()) return unfinished(indexed.status.text);
    // The last point where a stop leaves the old database in use, before the description switches
    // sets.
    if (progress.cancelled()) return unfinished(QStringLiteral("Cancelled"));
    // The new description takes the place of the old in one step; from here on the set the old
    // one named is no longer in use.
    if (!header.commit()) return unfinished(writeFailure);
    // previous is the set the new description no longer names; removal failures are ignored, and a
    // set that never existed just fails to remove.
    for (const QString& old : {previous.proteinIndex, previous.peptideTable, previous.peptideIndex})
        QFile::remove(old);
    return QString();
}

}  // namespace

// Steps run in a fixed order: names, digest, tables, description, then ReplaceDatabase; a failure
// or stop before ReplaceDatabase commits none of the writers.
IndexedDatabaseBuildResult BuildIndexedDatabase(const IndexedDatabaseBuildOptions& options,
                                                const WorkProgress& progress) {
    const IndexedDatabaseFiles files = IndexedDatabaseFiles::ForNewBuild(options.indexedName);
    // previous is the other of the two sets: whichever one ForNewBuild did not pick.
    const IndexedDatabaseFiles previous =
        files.peptideTable == IndexedDatabaseFiles::For(options.indexedName).peptideTable
            ? IndexedDatabaseFiles::AlternateFor(options.indexedName)
            : IndexedDatabaseFiles::For(options.indexedName);
    // Lengths are checked only without an enzyme; enzyme digests ignore them.
    if (!options.useEnzyme && (options.minLength < 1 || options.maxLength < options.minLength))
        return Failure(QStringLiteral("The sequence length range %1-%2 is not valid")
                           .arg(options.minLength)
                           .arg(options.maxLength));
    RecordedNames names;
    if (const QString why = NamesToRecord(options, files, names); !why.isEmpty())
        return Failure(why);

    DigestedDatabase digested;
    if (const QString why = DigestDatabase(options, progress, digested); !why.isEmpty())
        return Failure(why);
    // Digest done: half the progress.
    progress.percent(static_cast<int>(kPercentSpan / 2));

    progress.status(QStringLiteral("Writing %1 peptides").arg(digested.rows.size()));
    const QString writeFailure =
        QStringLiteral("Unable to write the indexed database %1").arg(files.header);
    // Both writers are committed only in ReplaceDatabase.
    AtomicTextWriter table(files.peptideTable);
    AtomicTextWriter tableIndex(files.peptideIndex);
    if (!table.open() || !tableIndex.open()) return Failure(writeFailure);
    // WritePeptides returns false only on a stop.
    if (!WritePeptides(digested, progress, table, tableIndex))
        return Failure(QStringLiteral("Cancelled"));
    // The description, written last.
    AtomicTextWriter header(files.header);
    // Written after the tables because its line counts and mass range come from the finished
    // digest.
    if (!header.open()) return Failure(writeFailure);
    // The description is committed in ReplaceDatabase only after the protein index is built.
    for (const QString& line : DescriptionLines(options, names, digested)) header.writeLine(line);
    if (const QString why =
            ReplaceDatabase(options, files, previous, progress, table, tableIndex, header);
        !why.isEmpty())
        return Failure(why);

    // Success is the only path that sets ok.
    IndexedDatabaseBuildResult result;
    result.ok = true;
    result.proteins = digested.proteins;
    result.peptides = static_cast<qint64>(digested.rows.size());
    result.message = QStringLiteral("Processed %1 proteins; %2 peptides written to %3")
                         .arg(result.proteins)
                         .arg(result.peptides)
                         .arg(files.header);
    // Done: full progress, after the old set has been removed.
    progress.percent(static_cast<int>(kPercentSpan));
    progress.status(result.message);
    return result;
}

}  // namespace zar
