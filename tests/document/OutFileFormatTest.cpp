/*
 * Checks the readers and writers of the search program's text output. They cover hit lines in the
 * search and massmap layouts, and how a line's last words split into reference, count of further
 * references and peptide. They also cover file names carrying three numbers, header lines for
 * revision, masses, database, ion series, code and modifications, the search time, peptide
 * similarity, the combined score, the number scanner, and whether the text ends with a line end.
 * The scanners return how many fields they read and leave the fields after a break at zero.
 * Numbers written by OutHitNumbersText are scanned back to show that writing and reading agree.
 */
#include "document/OutFileFormat.h"

#include <gtest/gtest.h>

using namespace zar;

TEST(OutFileFormatTest, ScansRevision12HitLineWithThreeWords) {
    OutHitLine h;
    // The first flag set reads the revision 12 layout with a protein number after the ranks: the
    // line number, two ranks, protein number, four scores, two ion counts and three words make 13
    // fields.
    const int n = ScanSearchHitLine(
        u"  2.   2 /  3          7  1045.5700  0.1000  2.2500  300.0   8/14  sp|P2|B  +1  "
        u"R.PEPTLDEQ.K",
        true, false, h);
    EXPECT_EQ(n, 13);
    EXPECT_EQ(h.correlationRank, 2);
    EXPECT_EQ(h.preliminaryRank, 3);
    EXPECT_EQ(h.proteinNumber, 7);
    EXPECT_DOUBLE_EQ(h.hitMass, 1045.57);
    EXPECT_DOUBLE_EQ(h.deltaCn, 0.1);
    EXPECT_DOUBLE_EQ(h.xcorr, 2.25);
    EXPECT_DOUBLE_EQ(h.sp, 300.0);
    EXPECT_EQ(h.ionsMatched, 8);
    EXPECT_EQ(h.ionsTotal, 14);
    ASSERT_EQ(h.wordCount, 3);
    // The three words split into the reference, the "+1" count of further references, and the
    // peptide.
    const HitWords w = SearchHitWords(h, true, false);
    EXPECT_EQ(w.reference, "sp|P2|B");
    EXPECT_EQ(w.furtherReferences, 1);
    EXPECT_EQ(w.peptide, "R.PEPTLDEQ.K");
}

TEST(OutFileFormatTest, ShowOutputFormReadsSlashesAsBlanks) {
    OutHitLine h;
    // With the second flag set, each "/" is read as a blank: the ranks and ion counts read as
    // before, and "K.AB/C.D" becomes two words.
    ScanSearchHitLine(u"  1.   1 /  2  1000.0  0.0  1.5  200.0   6/10  REF  K.AB/C.D", false, true,
                      h);
    EXPECT_EQ(h.preliminaryRank, 2);
    EXPECT_EQ(h.ionsTotal, 10);
    EXPECT_EQ(h.words[1], "K.AB");  // the "/" inside a word is a blank too
}

TEST(OutFileFormatTest, TwoAndOneWordRules) {
    OutHitLine h;
    ScanSearchHitLine(u"  1.   1 /  1  1000.0  0.0  1.5  200.0   6/10  +2  K.PEPTIDE.R", false,
                      false, h);
    ASSERT_EQ(h.wordCount, 2);
    // Of two words, a leading "+2" is taken as the count of further references, and no reference
    // is set.
    HitWords w = SearchHitWords(h, true, false);
    EXPECT_EQ(w.furtherReferences, 2);
    EXPECT_EQ(w.reference, "");  // a count is not a reference
    EXPECT_FALSE(w.referenceByNumber);
    EXPECT_EQ(w.peptide, "K.PEPTIDE.R");
    w = SearchHitWords(h, true, true);
    // In the cases here referenceByNumber is true only when both flags are set, and each time no
    // reference word is present.
    EXPECT_TRUE(w.referenceByNumber);

    // A first word that is not a count is the reference itself.
    ScanSearchHitLine(u"  1.   1 /  1  1000.0  0.0  1.5  200.0   6/10  REF1  K.PEPTIDE.R", false,
                      false, h);
    w = SearchHitWords(h, false, true);
    EXPECT_EQ(w.reference, "REF1");
    EXPECT_FALSE(w.referenceByNumber);

    // A single word is the peptide alone.
    ScanSearchHitLine(u"  1.   1 /  1  1000.0  0.0  1.5  200.0   6/10  K.PEPTIDE.R", false, false,
                      h);
    ASSERT_EQ(h.wordCount, 1);
    EXPECT_TRUE(SearchHitWords(h, true, true).referenceByNumber);
    EXPECT_FALSE(SearchHitWords(h, false, true).referenceByNumber);
    EXPECT_EQ(SearchHitWords(h, true, true).peptide, "K.PEPTIDE.R");
}

TEST(OutFileFormatTest, LaterLinesCutTheReferenceAtAPlus) {
    OutHitLine h;
    // With the first flag off, the reference is cut at its first "+", so "gi|4+5|x" gives "gi|4";
    // with the flag on, the whole word is kept.
    ScanSearchHitLine(u"  2.   2 /  2  1000.0  0.0  1.5  200.0   6/10  gi|4+5|x  +1  K.P.R", false,
                      false, h);
    EXPECT_EQ(SearchHitWords(h, false, false).reference, "gi|4");
    EXPECT_EQ(SearchHitWords(h, true, false).reference, "gi|4+5|x");
}

TEST(OutFileFormatTest, BrokenHitLinesLeaveTheRestAtZero) {
    struct Case {
        const char* line;
        int fields;
    } cases[] = {
        {"", 0},
        {"  1.", 1},
        {"  1.   1 / ", 2},
        {"  1.   1 /  1  1000.0  abc", 4},
        {"  1.   1    1  1000.0", 2},  // no "/" between the ranks
    };
    // Each broken line counts only the fields read before the break, so the ion total and word
    // count stay zero. The line with no "/" gives 2, because the scan stops after the first rank.
    for (const Case& c : cases) {
        OutHitLine h;
        EXPECT_EQ(ScanSearchHitLine(QString::fromLatin1(c.line), false, false, h), c.fields)
            << c.line;
        EXPECT_EQ(h.ionsTotal, 0);
        EXPECT_EQ(h.wordCount, 0);
    }
}

TEST(OutFileFormatTest, MassmapHitLine) {
    OutHitLine h;
    // The massmap layout has no second rank: the line number, protein number, mass, sp, two ion
    // counts and three words make 9 fields.
    EXPECT_EQ(ScanMassmapHitLine(u"  3.   12  1046.1000  40.0   7/14  +2  REF  K.AAAA.R", h), 9);
    EXPECT_EQ(h.proteinNumber, 12);
    EXPECT_DOUBLE_EQ(h.sp, 40.0);
    const HitWords w = MassmapHitWords(h);
    EXPECT_EQ(w.furtherReferences, 2);
    EXPECT_EQ(w.reference, "REF");
    EXPECT_EQ(w.peptide, "K.AAAA.R");
}

TEST(OutFileFormatTest, HitNumbersAreWrittenInTheProgramsLayoutAndReadBack) {
    OutHitNumbers numbers;
    numbers.correlationRank = 2;
    numbers.preliminaryRank = 14;
    numbers.proteinNumber = 3021;
    numbers.hitMass = 1045.56789;
    numbers.deltaCn = 0.0712;
    numbers.xcorr = 2.25;
    numbers.sp = 311.46;
    numbers.ionsMatched = 8;
    numbers.ionsTotal = 14;
    struct Case {
        OutHitLayout layout;
        const char16_t* text;
        int fields;  // the line number included
    } cases[] = {
        {OutHitLayout::Search, u"  7.   2 / 14  1045.5679  0.0712  2.2500   311.5    8/ 14", 9},
        {OutHitLayout::Massmap, u"  7.     3021  1045.5679    311.46    8/ 14", 6},
    };
    // Each layout's numbers are written and then scanned back with two words appended, so the scan
    // counts the layout's fields plus 2.
    for (const Case& c : cases) {
        // Writing rounds to the layout's widths. The mass gets four places in both layouts, while
        // sp gets one place in the search layout (311.46 becomes 311.5) and two in massmap. The
        // search layout leaves out the protein number.
        const QString text = OutHitNumbersText(c.layout, 7, numbers);
        EXPECT_EQ(text, QString::fromUtf16(c.text));
        const QString line = text + QStringLiteral("  REF  K.PEPTIDE.R");
        OutHitLine read;
        const int n = c.layout == OutHitLayout::Search ? ScanSearchHitLine(line, false, false, read)
                                                       : ScanMassmapHitLine(line, read);
        EXPECT_EQ(n, c.fields + 2) << text.toStdString();
        EXPECT_EQ(read.ionsMatched, 8);
        EXPECT_EQ(read.ionsTotal, 14);
        EXPECT_DOUBLE_EQ(read.hitMass, 1045.5679);
        if (c.layout == OutHitLayout::Search) {
            EXPECT_EQ(read.correlationRank, 2);
            EXPECT_EQ(read.preliminaryRank, 14);
            EXPECT_EQ(read.proteinNumber, 0) << "the search layout before revision 12 has none";
            EXPECT_DOUBLE_EQ(read.deltaCn, 0.0712);
            EXPECT_DOUBLE_EQ(read.xcorr, 2.25);
            EXPECT_DOUBLE_EQ(read.sp, 311.5);
        } else {
            EXPECT_EQ(read.proteinNumber, 3021);
            EXPECT_DOUBLE_EQ(read.sp, 311.46);
        }
    }
}

TEST(OutFileFormatTest, FileNameNumbers) {
    int f = 0, l = 0, z = 0;
    // The three dot-separated numbers before ".out" come back in order, with their leading zeros
    // gone: 102, 103 and 3.
    EXPECT_TRUE(ParseOutFileName(u"run.0102.0103.3.out", f, l, z));
    EXPECT_EQ(f, 102);
    EXPECT_EQ(l, 103);
    EXPECT_EQ(z, 3);
    EXPECT_FALSE(ParseOutFileName(u"run.out", f, l, z));
    // A name without the three numbers fails and sets the outputs to zero.
    EXPECT_EQ(f, 0);
    EXPECT_FALSE(ParseOutFileName(u"nodots", f, l, z));
}

TEST(OutFileFormatTest, SearchTime) {
    struct Case {
        const char* line;
        int seconds;
    } cases[] = {
        {" 12/10/2026, 01:30 PM, 4 sec. on node01", 4},
        {" 12/10/2026, 01:30 PM, 0 sec. on node01", 0},
        {" 12/10/2026, 01:30 PM, 75 sec. on node01", 75},
        {" 12/10/2026, 01:30 PM, sec. on node01", 1},
        {" 12/10/2026, 01:30 PM,", 1},
        {" no commas", 1},
        {"", 1},
    };
    // The seconds are the number before "sec." after the second comma; a line with no number there
    // gives 1, while an explicit 0 stays 0.
    for (const Case& c : cases)
        EXPECT_EQ(SearchTimeFromLine(QString::fromLatin1(c.line)), c.seconds) << c.line;
}

TEST(OutFileFormatTest, Similarity) {
    struct Case {
        const char* top;
        const char* other;
        bool similar;
    } cases[] = {
        {"K.PEPTIDEK.R", "R.PEPTLDEQ.K", true},  // I/L and K/Q count as equal
        {"K.PEPTIDEK.R", "K.PEPTIDEK.R", true},
        {"K.PEPTIDEK.R", "K.AAAAWWWWR.-", false},
        {"K.LLLKKKIIR.S", "K.IIIQQQLLR.S", true},
        {"K.AB", "K.AB", true},  // short: similar only when identical
        {"K.A", "K.B", true},    // no compared positions
        {"AB", "ABC", false},
        {"", "", true},
        {"K.PEPTIDEK.R", "", false},
    };
    // Apart from the I/L and K/Q rule, the cases show that texts of unequal length are never
    // similar. A pair with no compared positions is similar. Two empty texts are similar, but a
    // peptide against an empty text is not.
    for (const Case& c : cases)
        EXPECT_EQ(IsSimilarPeptide(QString::fromLatin1(c.top), QString::fromLatin1(c.other)),
                  c.similar)
            << c.top << " " << c.other;
}

TEST(OutFileFormatTest, HeaderLines) {
    // The revision is the number after "rev.", and a line without one gives 0.
    EXPECT_EQ(RevisionFromProgramLine(u" TurboSORVEX v.27 (rev. 12), (C) 1998"), 12);
    EXPECT_EQ(RevisionFromProgramLine(u" TurboSORVEX"), 0);

    double fragment = 0, precursor = 0;
    int mp = 0, mf = 0;
    // The result is the mass after "mass ="; the number after "~" goes to precursor and the one
    // after "fragment tol =" to fragment, and mp and mf are read as 1 and 0.
    EXPECT_DOUBLE_EQ(
        ParseMassLine(u" (M+H)+ mass = 1045.5600 ~ 1.5000 (+1), fragment tol = 0.50, MONO/AVG",
                      &fragment, &precursor, &mp, &mf),
        1045.56);
    EXPECT_DOUBLE_EQ(fragment, 0.5);
    EXPECT_DOUBLE_EQ(precursor, 1.5);
    EXPECT_EQ(mp, 1);
    EXPECT_EQ(mf, 0);
    // Short lines give nothing and read nothing past their end.
    for (const char* s : {"", " (M+H)+", " (M+H)+ mass =", "~", "x fragment tol ="})
        EXPECT_DOUBLE_EQ(ParseMassLine(QString::fromLatin1(s), &fragment, &precursor, &mp, &mf),
                         0.0)
            << s;

    QString db, db2;
    bool nucleotide = true;
    // The third comma-separated part is the database, with its ".hdr" ending removed; "# amino
    // acids" marks a protein database, so nucleotide becomes false.
    ParseDatabaseLine(u" # amino acids = 300, # proteins = 3, C:\\db\\human.fasta.hdr", db, db2,
                      nucleotide);
    EXPECT_FALSE(nucleotide);
    EXPECT_EQ(db, "C:\\db\\human.fasta");
    EXPECT_EQ(db2, "");
    // "# bases" marks a nucleotide database, and ".bin" is removed from "nt.bin". A fourth part
    // becomes db2 unchanged.
    ParseDatabaseLine(u" # bases = 9, # proteins = 3, nt.bin, second.hdr", db, db2, nucleotide);
    EXPECT_TRUE(nucleotide);
    EXPECT_EQ(db, "nt");
    EXPECT_EQ(db2, "second.hdr");
    // A line with too few parts empties db rather than keeping the earlier "nt".
    ParseDatabaseLine(u" # a", db, db2, nucleotide);
    EXPECT_EQ(db, "");

    int series[3];
    double numbers[9];
    // After the colon, the first three numbers fill series and the next nine fill numbers.
    ParseIonSeriesLine(u" ion series nABYabcdVWXYZ: 0 1 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0",
                       series, numbers);
    EXPECT_EQ(series[1], 1);
    EXPECT_DOUBLE_EQ(numbers[1], 1.0);
    EXPECT_DOUBLE_EQ(numbers[7], 1.0);
    // A line cut short puts series back to 0 instead of keeping the earlier 1.
    ParseIonSeriesLine(u" ion", series, numbers);
    EXPECT_EQ(series[1], 0);

    // The decision rests on the value after "CODE =", and a missing value selects nothing.
    EXPECT_TRUE(CodeLineSelectsFirstDatabase(u" display top 10/5, ion % = 0.0, CODE = 001042"));
    EXPECT_FALSE(CodeLineSelectsFirstDatabase(u" display top 10/5, ion % = 0.0, CODE = 001040"));
    EXPECT_FALSE(CodeLineSelectsFirstDatabase(u" CODE ="));
}

TEST(OutFileFormatTest, ModificationsLine) {
    SearchParameters p;
    // Each bracketed group gives a differential mass and its symbol, in the order the groups
    // appear. "C=" sets the residue mass for both the upper and lower case letter. "+Nterm-pep="
    // and "+Cterm-prot=" set their terminal masses, while terminal masses not named stay 0. The
    // whole line is kept in modificationText.
    ParseModificationsLine(
        u" (M* +15.9949) (STY# +79.9663) C=160.1388 +Nterm-pep=42.0106 +Cterm-prot=1.5", p);
    EXPECT_DOUBLE_EQ(p.residueMasses['C'], 160.1388);
    EXPECT_DOUBLE_EQ(p.residueMasses['c'], 160.1388);
    EXPECT_DOUBLE_EQ(p.differentialMasses[0], 15.9949);
    EXPECT_EQ(p.differentialSymbols[0], QChar('*'));
    EXPECT_DOUBLE_EQ(p.differentialMasses[1], 79.9663);
    EXPECT_EQ(p.differentialSymbols[1], QChar('#'));
    EXPECT_DOUBLE_EQ(p.nTermPeptide, 42.0106);
    EXPECT_DOUBLE_EQ(p.cTermProtein, 1.5);
    EXPECT_DOUBLE_EQ(p.cTermPeptide, 0.0);
    EXPECT_TRUE(p.modificationText.startsWith(" (M*"));

    SearchParameters q;
    ParseModificationsLine(u"G=", q);  // the number would start past the end
    EXPECT_DOUBLE_EQ(q.residueMasses['G'], 0.0);
    // A lone "(" leaves the first differential symbol as a blank.
    ParseModificationsLine(u" (", q);
    EXPECT_EQ(q.differentialSymbols[0], QChar(' '));
}

TEST(OutFileFormatTest, CombinedScore) {
    // With a third argument of 0 the score is the first argument times the second plus 10000; with
    // 1.0 it is just the first times the second, so 2 × 100 gives 200.
    EXPECT_DOUBLE_EQ(CombinedScore(2.0, 100.0, 0.0), 2.0 * (100.0 + 10000.0));
    EXPECT_DOUBLE_EQ(CombinedScore(2.0, 100.0, 1.0), 200.0);
}

TEST(OutFileFormatTest, LineScannerNumbers) {
    // The scanner skips blanks and accepts a sign, an exponent and a leading or trailing dot, so
    // "1." reads as 1.0 and ".25" as 0.25. Reading fails on "x".
    LineScanner s(u"  1. +2 -3.5e2 .25 x");
    double a = 0, c = 0, d = 0;
    int b = 0;
    EXPECT_TRUE(s.readDouble(a));
    EXPECT_TRUE(s.readInt(b));
    EXPECT_TRUE(s.readDouble(c));
    EXPECT_TRUE(s.readDouble(d));
    EXPECT_DOUBLE_EQ(a, 1.0);
    EXPECT_EQ(b, 2);
    EXPECT_DOUBLE_EQ(c, -350.0);
    EXPECT_DOUBLE_EQ(d, 0.25);
    EXPECT_FALSE(s.readDouble(a));
    int big = 0;
    // An integer too large for int is clamped to INT_MAX and still counts as read.
    LineScanner overflow(u"99999999999999999999");
    EXPECT_TRUE(overflow.readInt(big));
    EXPECT_EQ(big, INT_MAX);
}

// A last line is ended by the line end the file's lines use: a CR alone ends it in a file of CR
// ends, and is half a line end in a file of CR LF ends (or of LF ends); UTF-16 text is read as
// text, and a final Ctrl-Z is no character of the text.
TEST(OutFileFormatTest, ALastLineEndsWithTheLineEndTheFileUses) {
    // Builds little-endian UTF-16 with its byte order mark, writing each character's low byte and
    // then its high byte.
    const auto utf16 = [](const QString& text) {
        QByteArray bytes("\xFF\xFE", 2);
        for (QChar c : text) {
            bytes.append(static_cast<char>(c.unicode() & 0xFF));
            bytes.append(static_cast<char>(c.unicode() >> 8));
        }
        return bytes;
    };
    const struct {
        const char* text;
        bool ended;
    } cases[] = {
        {"\na\nb\n", true},      {"\na\nb", false},      {"\r\na\r\nb\r\n", true},
        {"\r\na\r\nb\r", false}, {"\ra\rb\r", true},     {"\ra\rb", false},
        {"\na\nb\r", false},     {"b\r", true},          {"b\r\n", true},
        {"\r\nb\r\n\x1A", true}, {"\r\nb\r\x1A", false}, {"", false},
        {"\x1A", false},
    };
    // Each case is checked as bytes and again as UTF-16. For example, "\na\nb\r" is not ended
    // because its lines end in LF, while "b\r" alone is ended.
    for (const auto& c : cases) {
        const QByteArray bytes(c.text);
        EXPECT_EQ(EndsWithLineEnd(bytes), c.ended) << QByteArray(c.text).toPercentEncoding().data();
        EXPECT_EQ(EndsWithLineEnd(utf16(QString::fromLatin1(bytes))), c.ended)
            << "UTF-16 " << bytes.toPercentEncoding().data();
    }
}
