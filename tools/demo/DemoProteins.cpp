/*
 * Builds the demo's protein database: five target proteins with fixed sequences, forty generated
 * background proteins, then a reversed decoy of each of those 45, and writes them as FASTA text.
 * The background residues come from a generator on a fixed seed made fresh for each call, so they
 * do not depend on any other random draw of the demo. DemoTargetIndex gives positions in the
 * target list, so the order of that list is part of what callers rely on.
 */
#include "tools/demo/DemoProteins.h"

#include "tools/demo/DemoRandom.h"

#include <algorithm>

namespace zar {

namespace {

// Sequence lines are cut at 60 residues; the header line is never cut.
constexpr int kFastaLineLength = 60;
constexpr int kBackgroundProteins = 40;
constexpr std::uint64_t kBackgroundSeed = 20261210;

// Residues drawn for the background proteins, each as often as in typical proteomes.
constexpr const char* kResiduePool =
    "AAAAAAAARRRRRNNNNDDDDDCCQQQQEEEEEEEGGGGGGGHHIIIIILLLLLLLLLLKKKKKKMMFFFFPPPPPSSSSSSS"
    "TTTTTWYYYVVVVVVV";

QString Reversed(const QString& sequence) {
    QString text = sequence;
    std::reverse(text.begin(), text.end());
    return text;
}

}  // namespace

// The order of this list fixes each target's index as DemoTargetIndex returns it.
std::vector<DemoProtein> DemoTargetProteins() {
    return {
        {QStringLiteral("sp|P02769|ALBU_BOVIN"), QStringLiteral("Serum albumin OS=Bos taurus"),
         QStringLiteral(
             "DTHKSEIAHRFKDLGEEHFKGLVLIAFSQYLQQCPFDEHVKLVNELTEFAKTCVADESHAGCEKSLHTLFGDELCKVASLRE"
             "TYGDMADCCEKQEPERNECFLSHKDDSPDLPKLKPDPNTLCDEFKADEKKFWGKYLYEIARRHPYFYAPELLYYANKYNGV"
             "FQECCQAEDKGACLLPKIETMREKVLASSARQRLRCASIQKFGERALKAWSVARLSQKFPKAEFVEVTKLVTDLTKVHKEC"
             "CHGDLLECADDRADLAKYICDNQDTISSKLKECCDKPLLEKSHCIAEVEKDAIPENLPPLTADFAEDKDVCKNYQEAKDAF"
             "LGSFLYEYSRRHPEYAVSVLLRLAKEYEATLEECCAKDDPHACYSTVFDKLKHLVDEPQNLIKQNCDQFEKLGEYGFQNALI"
             "VRYTRKVPQVSTPTLVEVSRSLGKVGTRCCTKPESERMPCTEDYLSLILNRLCVLHEKTPVSEKVTKCCTESLVNRRPCFSA"
             "LTPDETYVPKAFDEKLFTFHADICTLPDTEKQIKKQTALVELLKHKPKATEEQLKTVMENFVAFVDKCCAADDKEACFAVEG"
             "PKLVVSTQTALA"),
         true, 1.0},
        {QStringLiteral("sp|P68082|MYG_HORSE"), QStringLiteral("Myoglobin OS=Equus caballus"),
         QStringLiteral("GLSDGEWQQVLNVWGKVEADIAGHGQEVLIRLFTGHPETLEKFDKFKHLKTEAEMKASEDLKKHGTVVLTALG"
                        "GILKKKGHHEAELKPLAQSHATKHKIPIKYLEFISDAIIHVLHSKHPGDFGADAQGAMTKALELFRNDIAAKYK"
                        "ELGFQG"),
         true, 0.8},
        {QStringLiteral("sp|P00004|CYC_HORSE"), QStringLiteral("Cytochrome c OS=Equus caballus"),
         QStringLiteral("GDVEKGKKIFVQKCAQCHTVEKGGKHKTGPNLHGLFGRKTGQAPGFTYTDANKNKGITWKEETLMEYLENPKKY"
                        "IPGTKMIFAGIKKKTEREDLIAYLKKATNE"),
         true, 0.6},
        {QStringLiteral("sp|P00698|LYSC_CHICK"), QStringLiteral("Lysozyme C OS=Gallus gallus"),
         QStringLiteral("KVFGRCELAAAMKRHGLDNYRGYSLGNWVCAAKFESNFNTQATNRNTDGSTDYGILQINSRWWCNDGRTPGSRN"
                        "LCNIPCSALLSSDITASVNCAKKIVSDGNGMNAWVAWRNRCKGTDVQAWIRGCRL"),
         true, 0.5},
        {QStringLiteral("sp|P0CG53|UBB_BOVIN"), QStringLiteral("Polyubiquitin-B OS=Bos taurus"),
         QStringLiteral("MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRL"
                        "RGG"),
         true, 0.3},
    };
}

std::vector<DemoProtein> DemoDatabaseProteins() {
    std::vector<DemoProtein> proteins = DemoTargetProteins();
    DemoRandom random(kBackgroundSeed);
    const int poolSize = static_cast<int>(qstrlen(kResiduePool));
    for (int i = 1; i <= kBackgroundProteins; ++i) {
        DemoProtein background;
        // Numbered from 1 with three digits: protein 7 becomes "bg|BKG007|BKG007_DEMO".
        background.reference =
            QStringLiteral("bg|BKG%1|BKG%1_DEMO").arg(i, 3, 10, QLatin1Char('0'));
        background.description = QStringLiteral("Background protein %1").arg(i);
        background.target = false;
        // Each starts with M, and its length is 220 plus a draw of below(180); every residue after
        // the M is drawn from the pool.
        const int length = 220 + random.below(180);
        background.sequence = QStringLiteral("M");
        for (int r = 1; r < length; ++r)
            background.sequence.append(QLatin1Char(kResiduePool[random.below(poolSize)]));
        proteins.push_back(background);
    }
    // The count is taken before the loop so the decoys appended in it are not reversed again; the
    // list ends as the 45 forward proteins followed by their 45 reversals, in the same order.
    const size_t forward = proteins.size();
    for (size_t i = 0; i < forward; ++i) {
        DemoProtein decoy;
        decoy.reference = QStringLiteral("rev_") + proteins[i].reference;
        decoy.description = QStringLiteral("Reversed sequence");
        decoy.sequence = Reversed(proteins[i].sequence);
        // Reversed targets are marked as non-targets too, so they are among the stretches
        // DecoyCandidates draws from.
        decoy.target = false;
        proteins.push_back(decoy);
    }
    return proteins;
}

QString DemoFastaText(const std::vector<DemoProtein>& proteins) {
    QString text;
    for (const DemoProtein& protein : proteins) {
        text += QLatin1Char('>') + protein.reference + QLatin1Char(' ') + protein.description +
                QLatin1Char('\n');
        // A 130-residue sequence gives lines of 60, 60 and 10 residues; an empty sequence gives
        // only the header line.
        for (qsizetype i = 0; i < protein.sequence.size(); i += kFastaLineLength)
            text += protein.sequence.mid(i, kFastaLineLength) + QLatin1Char('\n');
    }
    return text;
}

// Builds the target list anew on each call; -1 for a reference not among the five targets,
// background and "rev_" references included.
int DemoTargetIndex(const QString& reference) {
    const std::vector<DemoProtein> targets = DemoTargetProteins();
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i].reference == reference) return static_cast<int>(i);
    return -1;
}

}  // namespace zar
