// Growing partial sequences on the one-dimensional spectra, their scores, the expansion of
// gaps and the ranked candidate table.

#include "interpretation/DenovoEngine.h"

#include "interpretation/DenovoIndexOrder.h"

#include <algorithm>
#include <cctype>

namespace zar {

namespace {

// Limits of the growth, in nominal mass.
constexpr int kFirstStart = 58;
// Only ion masses below this may start with a single residue; that residue's nominal mass is one
// less, so at most 186, the value of kMaxStep.
constexpr int kLetterStartBelow = 188;
// An ion mass that names no residue starts a leading gap only from this mass on; lower ones start
// nothing.
constexpr int kGapStartFrom = 115;
// Within this distance of the end, ExtendForward and ExtendBackward also try to close the text
// with one last residue.
constexpr int kEndWindow = 326;
constexpr int kLastStep = 133;
constexpr int kForwardStartMargin = 132;
constexpr int kBackwardFloor = 76;
constexpr int kMinStep = 57;
constexpr int kMaxStep = 186;
constexpr int kEndMargin = 75;
// Subtracted from the remaining distance to give the nominal mass of the last residue or trailing
// gap; e.g. a remaining 201 leaves 182.
constexpr int kTerminalMass = 19;
// Added to a trailing gap when scoring, so a text ending in a gap of g loses g + 18 of the covered
// mass, while a closing residue loses none.
constexpr int kTailWater = 18;
// A value counts as evidence when it is above the largest one-dimensional value divided by this;
// see Counts.
constexpr int kCountingDivisor = 120;

// Each comparison sees the float nearest the written value, widened to double, so these thresholds
// sit slightly off the decimal figure.
constexpr double kTypeFiveBelow = static_cast<double>(0.4f);
constexpr double kExpandWindow = static_cast<double>(0.4f);
constexpr double kWeight2D = static_cast<double>(0.1f);
constexpr double kWeightMS2 = static_cast<double>(0.01f);

// Weight of each backbone ion placed by BuildLadder; water and ammonia losses get 10 and 5 per
// residue instead.
constexpr CDenovoEngine::Evidence kLadderIon = 50;

bool LosesWater(char c) {
    return c == 'S' || c == 'T' || c == 'D' || c == 'E';
}
bool LosesAmmonia(char c) {
    return c == 'N' || c == 'Q';
}

// Gap numbers larger than any spectrum are held at this value.
constexpr int kLargestGap = 1000000;

// Value is never above kLargestGap before the step, so value * 10 + 9 stays well within int and
// the clamp only caps; e.g. 999999 followed by '7' gives 1000000.
int AppendDigit(int value, char digit) {
    return std::min(value * 10 + (digit - '0'), kLargestGap);
}

// A text split into its leading gap, its letters and its trailing gap.
struct SplitText {
    int head = 0;
    bool hasHead = false;
    std::string middle;
    int tail = 0;
    bool hasTail = false;
};

// Gap numbers are read as digits before the first dot and after the next dot: "57.GAS.18" gives
// head 57, middle "GAS" and tail 18; "GAS" gives only a middle; "57." gives head 57 and an empty
// middle.
SplitText Split(const std::string& text) {
    SplitText out;
    size_t pos = 0;
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))) {
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
            out.head = AppendDigit(out.head, text[pos++]);
        out.hasHead = true;
        // Stepping over the head's dot keeps the find below from taking it as the start of the
        // tail.
        if (pos < text.size() && text[pos] == '.') ++pos;
    }
    const size_t dot = text.find('.', pos);
    out.middle = text.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
    if (dot != std::string::npos) {
        out.hasTail = true;
        // Digits are read up to the first non-digit; a dot with no digits after it still sets
        // hasTail, with a tail of 0.
        for (size_t i = dot + 1;
             i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            out.tail = AppendDigit(out.tail, text[i]);
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Growth

bool CDenovoEngine::Counts(Evidence value, bool bothSigns) const {
    // Example: with oneDMax_ 1200 the limit is 10, so 11 counts; with bothSigns -11 counts too; 0
    // never counts.
    const Evidence limit = oneDMax_ / kCountingDivisor;
    return value > limit || (bothSigns && value < -limit);
}

void CDenovoEngine::PrepareSteps() {
    // An extension tries every residue from every position it reaches: the tests that depend
    // only on the spectrum are made once here, not again for each window.
    const size_t n = static_cast<size_t>(std::max(oneDCount_, 0));
    // stepCounts_ holds only the positive test, so steps land only on positive evidence, while
    // starts in SequenceSpectrum accept either sign.
    stepCounts_.assign(n, 0);
    for (size_t k = 0; k < n && k < oneD_.size(); ++k) stepCounts_[k] = Counts(oneD_[k], false);
    stepMasses_.clear();
    // Masses are entered in rising order from kMinStep to kMaxStep; both extension loops rely on
    // this to stop at the first step past their limit.
    for (int m = kMinStep; m <= kMaxStep; ++m)
        if (const DenovoResidue* residue = ResidueOfNominal(m))
            stepMasses_.emplace_back(m, residue);
}

// Each extension call spends one unit; the budget counts from workStart_, which SequenceSpectrum
// resets for every type, and a budget of zero or less sets no limit.
bool CDenovoEngine::SpendWork() {
    if (Cancelled()) return false;
    if (workBudget_ > 0 && workDone_ - workStart_ >= workBudget_) return false;
    ++workDone_;
    return true;
}

// Types 1 to 4 always run and feed one shared candidate list; type 5 runs only if the best primary
// score they reached, s0_[0], stays under kTypeFiveBelow.
void CDenovoEngine::SequenceAllTypes() {
    for (int type = 1; type <= 4 && !Cancelled(); ++type) {
        BuildSpectrum(type);
        SequenceSpectrum(type);
    }
    if (!Cancelled() && s0_[0] < kTypeFiveBelow) {
        BuildSpectrum(5);
        SequenceSpectrum(5);
    }
}

// The first residue of a growth whose first ion lies at this mass, or a leading gap.
bool CDenovoEngine::StartGrowth(int ionMass, Growth& g) const {
    // The ion carries one extra mass unit, so an ion at 72 starts with the residue of nominal mass
    // 71.
    if (ionMass < kLetterStartBelow && ResidueOfNominal(ionMass - 1)) {
        g.text.assign(1, ResidueOfNominal(ionMass - 1)->letter);
        return true;
    }
    // An ion at 130 that names no residue becomes the head gap 129, written "129.", which counts
    // against the score through head.
    if (ionMass < kGapStartFrom) return false;
    g.head = ionMass - 1;
    g.hasHead = true;
    g.text = std::to_string(ionMass - 1) + '.';
    return true;
}

void CDenovoEngine::SequenceSpectrum(int type) {
    if (!Prepared() || oneDCount_ <= 0) return;
    // The work budget is spent per spectrum type, not across all of them.
    workStart_ = workDone_;
    PrepareSteps();
    const int N = oneDCount_;
    // Forward growth starts at low masses and extends upward; a start must leave
    // kForwardStartMargin to the end, and its value may be negative.
    for (int j = kFirstStart; j < N - kForwardStartMargin; ++j) {
        const Evidence v = oneD_[static_cast<size_t>(j)];
        Growth g;
        if (!Counts(v, true) || !StartGrowth(j, g)) continue;
        ExtendForward(g, j, static_cast<double>(v));
        if (Cancelled()) return;
    }
    if (type == 7) return;
    // Backward growth starts near the top and works down; StartGrowth receives N - j, the distance
    // from the high end.
    for (int j = N - kFirstStart; j >= kLastStep; --j) {
        const Evidence v = oneD_[static_cast<size_t>(j)];
        Growth g;
        if (!Counts(v, true) || !StartGrowth(N - j, g)) continue;
        ExtendBackward(g, j, static_cast<double>(v));
        if (Cancelled()) return;
    }
}

void CDenovoEngine::ExtendForward(Growth& g, int j, double score) {
    if (!SpendWork()) return;
    const int N = oneDCount_;
    // r is the mass still to cover above j; e.g. N 1001 and j 800 give r 201, so a closing residue
    // of 182 is tried and, since r is at least kLastStep, a tail gap of 182 as well.
    const int r = N - j;
    if (r < kEndWindow) {
        if (const DenovoResidue* last = ResidueOfNominal(r - kTerminalMass))
            AddGrowth(g, last, 0, score);
        // Close to the end no gap ending is offered and no further step is taken; only the closing
        // residue remains.
        if (r < kLastStep) return;
    }
    // Every reached position offers its text with a trailing gap; AddGrowth drops those that
    // cannot enter the list.
    AddGrowth(g, nullptr, r - kTerminalMass, score);
    // Texts at the length limit are still offered but not grown further.
    if (g.text.size() >= static_cast<size_t>(kMaxSequenceLength)) return;
    for (const auto& [mass, step] : stepMasses_) {
        const int k = j + mass;
        // Steps come in rising mass, so once one lands inside kEndMargin of the end all later ones
        // do too.
        if (k >= N - kEndMargin) break;
        if (!stepCounts_[static_cast<size_t>(k)]) continue;
        const Evidence v = oneD_[static_cast<size_t>(k)];
        // The letter is pushed before recursing and popped after, so g.text is back to its entry
        // value for the next residue; the score goes by value and needs no undo.
        g.text.push_back(step->letter);
        ExtendForward(g, k, score + static_cast<double>(v));
        g.text.pop_back();
        if (Cancelled()) return;
    }
}

void CDenovoEngine::ExtendBackward(Growth& g, int j, double score) {
    if (!SpendWork()) return;
    // In backward growth j itself is the mass left to cover; the ending rules match ExtendForward
    // with j in place of r.
    if (j < kEndWindow) {
        if (const DenovoResidue* last = ResidueOfNominal(j - kTerminalMass))
            AddGrowth(g, last, 0, score);
        if (j < kLastStep) return;
    }
    AddGrowth(g, nullptr, j - kTerminalMass, score);
    if (g.text.size() >= static_cast<size_t>(kMaxSequenceLength)) return;
    for (const auto& [mass, step] : stepMasses_) {
        const int k = j - mass;
        // Steps rise in mass, so k only falls further once it is below kBackwardFloor.
        if (k < kBackwardFloor) break;
        if (!stepCounts_[static_cast<size_t>(k)]) continue;
        const Evidence v = oneD_[static_cast<size_t>(k)];
        g.text.push_back(step->letter);
        ExtendBackward(g, k, score + static_cast<double>(v));
        g.text.pop_back();
        if (Cancelled()) return;
    }
}

void CDenovoEngine::AddGrowth(const Growth& g, const DenovoResidue* last, int tailGap,
                              double score) {
    // A closing residue leaves no uncovered tail; a gap ending leaves tailGap plus kTailWater,
    // which PrimaryScore reads back the same way from the text.
    const int tail = last ? 0 : tailGap + kTailWater;
    const double s = ScoreOf(g.head, tail, score);
    // Most growths fall short of the list; the text is only made for those that may enter.
    if (!Admissible(s)) return;
    std::string text = g.text;
    if (last) {
        text.push_back(last->letter);
    } else {
        text.push_back('.');
        text += std::to_string(tailGap);
    }
    // The length check covers the full text with its ending and comes after the cheaper score
    // test.
    if (text.size() > static_cast<size_t>(kMaxSequenceLength)) return;
    EnterCandidate(text, s);
}

// ---------------------------------------------------------------------------------------------
// The working list

double CDenovoEngine::ScoreOf(int head, int tail, double pathScore) const {
    const int P = massRangeEnd_;
    // An empty range or a spectrum with no positive sum scores zero rather than dividing by zero.
    if (P <= 0 || oneDSum_ <= 0) return 0.0;
    // The path score is scaled by the share of the mass range not left in gaps; e.g. P 1000, head
    // 0, tail 200, path 300 and oneDSum_ 1500 give 0.8 × 0.2 = 0.16.
    return static_cast<double>(P - head - tail) / P * (pathScore / static_cast<double>(oneDSum_));
}

double CDenovoEngine::PrimaryScore(const std::string& text, double pathScore) const {
    const SplitText split = Split(text);
    // Head and tail are rebuilt from the text, with kTailWater added to a trailing gap as
    // AddGrowth does, so both routes score a text alike.
    return ScoreOf(split.head, split.hasTail ? split.tail + kTailWater : 0, pathScore);
}

bool CDenovoEngine::Admissible(double s) const {
    const size_t last = static_cast<size_t>(maximumCandidates_ - 1);
    // A score equal to a limit passes; e.g. with top score 0.5 and percentOfHighestScore_ 40 the
    // floor is 0.2, alongside the last listed score and minimumPrimaryScore_.
    return !(s < s0_[last] || s < minimumPrimaryScore_ ||
             s < percentOfHighestScore_ * s0_[0] * 0.01);
}

int CDenovoEngine::FindEntry(const std::string& text, int listLength) const {
    // Linear search over the first listLength texts; -1 when absent.
    for (int i = 0; i < listLength; ++i)
        if (texts_[static_cast<size_t>(i)] == text) return i;
    return -1;
}

void CDenovoEngine::AddCandidate(const std::string& text, double pathScore) {
    const double s = PrimaryScore(text, pathScore);
    if (!Admissible(s)) return;
    EnterCandidate(text, s);
}

void CDenovoEngine::EnterCandidate(const std::string& text, double s) {
    const int L = maximumCandidates_;
    // A listed text is never inserted twice; only a new one costs a CS(1-D) evaluation, which
    // ScoreOneDimensional memoizes.
    if (RaiseIfListed(text, s, L)) return;
    InsertEntry(text, s, ScoreOneDimensional(text), L, false);
}

// A text already among the first L entries keeps its place unless it now scores better;
// true when it was listed.
bool CDenovoEngine::RaiseIfListed(const std::string& text, double s, int L) {
    const int found = FindEntry(text, L);
    if (found < 0) return false;
    // Returns true even when the old score stands, so the caller does not insert a duplicate.
    if (s <= s0_[static_cast<size_t>(found)]) return true;
    // At the top there is nothing to overtake, so the score is raised in place.
    if (found == 0)
        s0_[0] = s;
    else
        MoveEntryUp(found, s);
    return true;
}

// A text found again with a better score rises above the entries it now beats; among equal
// scores the larger CS(1-D) stays above.
void CDenovoEngine::MoveEntryUp(int from, double s) {
    const double c = cs1d_[static_cast<size_t>(from)];
    // The moved-from slot at from is refilled either by the shift below or by the final store.
    std::string text = std::move(texts_[static_cast<size_t>(from)]);
    int k = from - 1;
    for (; k >= 0; --k) {
        const size_t u = static_cast<size_t>(k);
        // Example: moving up with s 0.4 and c 0.3, the entry stops below one of 0.4 and 0.5 but
        // passes one of 0.4 and 0.2.
        if (s0_[u] > s || (s0_[u] == s && cs1d_[u] >= c)) break;
        texts_[u + 1] = std::move(texts_[u]);
        s0_[u + 1] = s0_[u];
        cs1d_[u + 1] = cs1d_[u];
    }
    const size_t at = static_cast<size_t>(k + 1);
    texts_[at] = std::move(text);
    s0_[at] = s;
    cs1d_[at] = c;
}

// A new text goes below every entry that scores at least as well; the last entry drops out.
void CDenovoEngine::InsertEntry(const std::string& text, double s, double c, int L, bool byKey) {
    const double key = 10.0 * s + c;
    // Starting at L - 2 lets the shift overwrite slot L - 1, which drops the last entry; with L of
    // 1 the loop does not run and slot 0 is replaced.
    int k = L - 2;
    for (; k >= 0; --k) {
        const size_t u = static_cast<size_t>(k);
        // byKey ranks by 10 × s0 plus CS(1-D): a new 0.3 with c 0.5 (key 3.5) passes an entry of
        // 0.32 with 0.2 (key 3.4); without byKey an older entry with equal s0 stays above.
        const bool stays = byKey ? 10.0 * s0_[u] + cs1d_[u] >= key : s0_[u] >= s;
        if (stays) break;
        texts_[u + 1] = std::move(texts_[u]);
        s0_[u + 1] = s0_[u];
        cs1d_[u + 1] = cs1d_[u];
    }
    const size_t at = static_cast<size_t>(k + 1);
    texts_[at] = text;
    s0_[at] = s;
    cs1d_[at] = c;
}

void CDenovoEngine::AddExpandedCandidate(const std::string& text, double s0) {
    const int L = maximumPartialSequences_;
    if (RaiseIfListed(text, s0, L)) return;
    const double c = ScoreOneDimensional(text);
    const size_t last = static_cast<size_t>(L - 1);
    // Unlike Admissible this gate is strict and compares combined keys with the last of the first
    // maximumPartialSequences_ entries.
    if (!(10.0 * s0 + c > 10.0 * s0_[last] + cs1d_[last])) return;
    InsertEntry(text, s0, c, L, true);
}

// ---------------------------------------------------------------------------------------------
// Scores

std::vector<int> CDenovoEngine::BuildLadder(const std::string& text, bool mirrored) {
    // The ladder spans masses 0 to P + 1; each call of add below passes P + 1 - x as the mirror of
    // x.
    const int P = massRangeEnd_;
    ladder_.assign(static_cast<size_t>(P) + 2, 0);
    std::vector<int> fragments;
    const auto add = [&](int x, Evidence value, int mirror) {
        // Zero values are skipped, so a text with no water- or ammonia-losing letters adds nothing
        // at those masses.
        if (value == 0) return;
        if (x >= 0 && x <= P + 1) ladder_[static_cast<size_t>(x)] += value;
        // Mirrors that fall outside the spectrum have nothing to meet.
        if (mirrored && mirror >= 0 && mirror <= P + 1)
            ladder_[static_cast<size_t>(mirror)] += value;
    };
    const SplitText split = Split(text);
    size_t pos = 0;
    int n = 0;
    // A head gap puts one ion at its end, doubled when the first letter is P, plus loss peaks
    // counted over the whole remaining text.
    if (split.hasHead) {
        n = split.head;
        pos = text.find('.') + 1;
        add(n + 1, kLadderIon, P - n);
        if (pos < text.size() && text[pos] == 'P') add(n + 1, kLadderIon, P - n);
        int c10 = 0;
        int c5 = 0;
        for (size_t i = pos; i < text.size(); ++i) {
            c10 += LosesWater(text[i]);
            c5 += LosesAmmonia(text[i]);
        }
        add(n + 19, 10 * c10, P - n - 18);
        add(n + 18, 5 * c5, P - n - 17);
        // fragments collects the ion masses n + 1 and m + 1 that ScoreTwoDimensional matches
        // against the slots' parent masses.
        fragments.push_back(n + 1);
    }
    const size_t dot = text.find('.', pos);
    const size_t end = dot == std::string::npos ? text.size() : dot;
    int m = n;
    int a10 = 0;
    int a5 = 0;
    // The last character gets no ion of its own: "GAS" places ions after G and A only; with a
    // trailing gap the loop stops at its dot instead, so "GA.18" places both.
    for (size_t i = pos; i < end && i + 1 < text.size(); ++i) {
        const char ch = text[i];
        if (LosesWater(ch)) a10 += 10;
        if (LosesAmmonia(ch)) a5 += 5;
        const DenovoResidue* residue = ResidueOfLetter(ch);
        // A character with no residue adds nothing and leaves the running mass m unchanged.
        if (!residue) continue;
        m += residue->nominal;
        add(m + 1, kLadderIon, P - m);
        const char next = text[i + 1];
        // The ion after a P that is not followed by another P is lowered by 30, and the ion before
        // a P is raised by another 50.
        if (ch == 'P' && next != 'P') add(m + 1, -30, P - m);
        if (next == 'P' && ch != 'P') add(m + 1, kLadderIon, P - m);
        // a10 and a5 grow with the loss letters read so far; f10 and f5 count those still ahead in
        // the middle and are placed above m + 1.
        add(m - 17, a10, P - m + 18);
        add(m - 16, a5, P - m + 17);
        int f10 = 0;
        int f5 = 0;
        for (size_t k = i + 1; k < end; ++k) {
            f10 += LosesWater(text[k]);
            f5 += LosesAmmonia(text[k]);
        }
        add(m + 19, 10 * f10, P - m - 18);
        add(m + 18, 5 * f5, P - m - 17);
        fragments.push_back(m + 1);
    }
    return fragments;
}

// Red evidence minus blue, with negative values moved to the complementary mass; the same for
// every text while the ion types stand.
const std::vector<CDenovoEngine::Evidence>& CDenovoEngine::RedMinusBlueFolded() {
    // Once built, the folded array is returned as it stands while foldedValid_ stays set.
    if (foldedValid_) return foldedRedMinusBlue_;
    const int L = massRangeStart_;
    const int P = massRangeEnd_;
    std::vector<Evidence>& e = foldedRedMinusBlue_;
    e.assign(static_cast<size_t>(P) + 2, 0);
    // Slot 0 is left out; each signed slot adds its evidence with its sign over [massRangeStart_,
    // massRangeEnd_).
    for (int k = 1; k < spectraLoaded_; ++k) {
        const int sign = signs_[static_cast<size_t>(k)];
        if (sign == 0) continue;
        const std::vector<Evidence>& ev = evidence_[static_cast<size_t>(k)];
        for (int j = L; j < P; ++j) e[static_cast<size_t>(j)] += sign * ev[static_cast<size_t>(j)];
    }
    for (int j = L; j < P; ++j) {
        const Evidence v = e[static_cast<size_t>(j)];
        if (v >= 0) continue;
        // Example with P 1000: a value of -40 at 300 becomes +40 at 701, and 300 is zeroed.
        e[static_cast<size_t>(P - j + 1)] -= v;
        e[static_cast<size_t>(j)] = 0;
    }
    foldedValid_ = true;
    return e;
}

double CDenovoEngine::ScoreOneDimensional(const std::string& text) {
    if (!Prepared()) return 0.0;
    // Results are memoized per text, so repeat calls from EnterCandidate and AddExpandedCandidate
    // cost only a lookup.
    if (auto it = cs1dMemo_.find(text); it != cs1dMemo_.end()) return it->second;
    BuildLadder(text, false);
    // The assignment copies the cached array, so the in-place reversal below leaves the cache
    // intact.
    experimental_ = RedMinusBlueFolded();
    const double c1 = SimilarityOf(ladder_, experimental_);
    const int P = massRangeEnd_;
    // Swapping j with P + 1 - j mirrors the whole array; keeping the larger of the plain and
    // mirrored agreements scores the ladder against both orientations.
    for (int j = 0; j < (P + 2) / 2; ++j)
        std::swap(experimental_[static_cast<size_t>(j)],
                  experimental_[static_cast<size_t>(P + 1 - j)]);
    const double c2 = SimilarityOf(ladder_, experimental_);
    const double result = c1 > c2 ? c1 : c2;
    cs1dMemo_.emplace(text, result);
    return result;
}

double CDenovoEngine::ScoreTwoDimensional(const std::string& text) {
    if (!Prepared()) return 0.0;
    const std::vector<int> fragments = BuildLadder(text, false);
    // A text with no fragments, such as one letter without gaps, scores zero.
    if (fragments.empty()) return 0.0;
    const int L = massRangeStart_;
    const int P = massRangeEnd_;
    experimental_.assign(static_cast<size_t>(P) + 2, 0);
    // For each fragment mass q, slots with parent q add their evidence as is and slots with the
    // complement P - q + 1 add theirs mirrored, so both line up with the ladder.
    for (int q : fragments) {
        for (int k = 1; k < spectraLoaded_; ++k) {
            const std::vector<Evidence>& ev = evidence_[static_cast<size_t>(k)];
            const int parent = parents_[static_cast<size_t>(k)];
            if (parent == q)
                for (int j = L; j < P; ++j)
                    experimental_[static_cast<size_t>(j)] += ev[static_cast<size_t>(j)];
            if (parent == P - q + 1)
                for (int j = L; j < P; ++j)
                    experimental_[static_cast<size_t>(j)] += ev[static_cast<size_t>(P - j + 1)];
        }
    }
    return SimilarityOf(ladder_, experimental_);
}

double CDenovoEngine::ScoreMS2(const std::string& text) {
    if (!Prepared()) return 0.0;
    // The mirrored ladder covers both orientations at once against slot 0, which never receives a
    // sign.
    BuildLadder(text, true);
    return SimilarityOf(ladder_, evidence_[0]);
}

double CDenovoEngine::GetSequenceMass(const std::string& text) const {
    double mass = kWaterPlusProton;
    // Only letters with a residue add their mass to kWaterPlusProton; digits and dots add nothing.
    for (char c : text)
        if (const DenovoResidue* r = ResidueOfLetter(c)) mass += r->mass;
    return mass;
}

// ---------------------------------------------------------------------------------------------
// Expansion of gaps

void CDenovoEngine::EnumerateResidueCombinations(int mass, int gap, const std::string& prefix,
                                                 std::vector<std::string>& out) const {
    // Each call checks the cap first, so the search stops once kMaxGapFillers texts are found.
    if (out.size() >= static_cast<size_t>(kMaxGapFillers)) return;
    if (mass == gap) {
        out.push_back(prefix);
        return;
    }
    // A partial sum that neither matches nor leaves room for a step of kMinStep is abandoned.
    if (mass > gap - kMinStep) return;
    // Each ordering of the same residues is a separate text, so the cap can fill with orderings of
    // one composition.
    for (const DenovoResidue& r : residues_) {
        EnumerateResidueCombinations(mass + r.nominal, gap, prefix + r.letter, out);
        if (out.size() >= static_cast<size_t>(kMaxGapFillers)) return;
    }
}

std::vector<std::string> CDenovoEngine::EnumerateGapFillers(int gap) const {
    std::vector<std::string> out;
    // Every filler starts from an ordered pair, so it has at least two residues; a gap equal to
    // one residue gets no filler here.
    for (const DenovoResidue& a : residues_) {
        for (const DenovoResidue& b : residues_) {
            EnumerateResidueCombinations(a.nominal + b.nominal, gap,
                                         std::string{a.letter, b.letter}, out);
            if (out.size() >= static_cast<size_t>(kMaxGapFillers)) return out;
        }
    }
    return out;
}

void CDenovoEngine::ExpandPartialSequences() {
    if (!Prepared()) return;
    // Type 1 is rebuilt first, which also sets massRangeStart_ for the similarity scores taken
    // during expansion.
    BuildSpectrum(1);
    const int L = maximumCandidates_;
    struct Copy {
        std::string text;
        double s0;
        double cs1d;
    };
    std::vector<Copy> copies;
    // The first L entries are copied because the list is rewritten below while the copies are
    // walked.
    for (int i = 0; i < L; ++i)
        copies.push_back({texts_[static_cast<size_t>(i)], s0_[static_cast<size_t>(i)],
                          cs1d_[static_cast<size_t>(i)]});

    // Complete sequences keep the front of the list; the rest is won back by expansion.
    int front = 0;
    for (const Copy& c : copies) {
        // Any text with a dot carries a gap and is left for expansion; empty slots are dropped.
        if (c.text.empty() || c.text.find('.') != std::string::npos) continue;
        texts_[static_cast<size_t>(front)] = c.text;
        s0_[static_cast<size_t>(front)] = c.s0;
        cs1d_[static_cast<size_t>(front)] = c.cs1d;
        ++front;
    }
    // Slots after the complete texts get empty texts and zero scores, so expanded texts can take
    // them.
    for (int i = front; i < L; ++i) {
        texts_[static_cast<size_t>(i)].clear();
        s0_[static_cast<size_t>(i)] = 0.0;
        cs1d_[static_cast<size_t>(i)] = 0.0;
    }

    const double best = copies.empty() ? 0.0 : copies[0].s0;
    const double threshold = best - kExpandWindow;
    const size_t lastPartial = static_cast<size_t>(maximumPartialSequences_ - 1);
    const size_t walked = std::min(copies.size(), static_cast<size_t>(kMaxExpandedCopies));
    for (size_t i = 0; i < walked && !Cancelled(); ++i) {
        const Copy& c = copies[i];
        // Copies are walked in list order, stopping at the first not above best - kExpandWindow,
        // not above half the best, or below the last partial slot; e.g. best 0.9 stops at about
        // 0.5 or less.
        if (!(c.s0 > threshold) || !(c.s0 > 0.5 * best) || c.s0 < s0_[lastPartial]) break;
        const SplitText split = Split(c.text);
        // Complete texts are already back at the front.
        if (!split.hasHead && !split.hasTail) continue;
        // A gap too large to fill is entered unchanged with its old score.
        if (split.head > kMaxExpandableGap || split.tail > kMaxExpandableGap) {
            AddExpandedCandidate(c.text, c.s0);
            continue;
        }
        const std::vector<std::string> heads =
            split.hasHead ? EnumerateGapFillers(split.head) : std::vector<std::string>{};
        const std::vector<std::string> tails =
            split.hasTail ? EnumerateGapFillers(split.tail) : std::vector<std::string>{};
        // When neither gap has a filler, the copy is not entered again and leaves the list.
        if (heads.empty() && tails.empty()) continue;
        // A gap without fillers stays written as a gap, so the text keeps its mass.
        const std::string headText =
            split.hasHead && heads.empty() ? std::to_string(split.head) + '.' : std::string();
        const std::string tailText =
            split.hasTail && tails.empty() ? '.' + std::to_string(split.tail) : std::string();
        const std::vector<std::string> headChoices =
            heads.empty() ? std::vector<std::string>{headText} : heads;
        const std::vector<std::string> tailChoices =
            tails.empty() ? std::vector<std::string>{tailText} : tails;
        int entered = 0;
        for (const std::string& h : headChoices) {
            for (const std::string& t : tailChoices) {
                // entered counts every tried pair, including those skipped for length; the break
                // leaves only the inner loop, but later heads break at once since entered keeps
                // rising.
                if (entered++ >= kMaxExpansionsPerCopy || Cancelled()) break;
                const std::string text = h + split.middle + t;
                if (text.size() > static_cast<size_t>(kMaxSequenceLength)) continue;
                // Each expansion keeps its copy's s0; its own CS(1-D) then places it by the
                // combined key.
                AddExpandedCandidate(text, c.s0);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The ranked table

int CDenovoEngine::FormatSequenceTable() {
    std::vector<int> selected;
    std::vector<double> totals;
    std::vector<double> ms2Scores;
    std::vector<double> twoDScores;
    // Unlike Admissible, both limits here are strict and apply to the final list.
    const double floor = percentOfHighestScore_ * s0_[0] * 0.01;
    for (int i = 0; i < kMaxCandidates; ++i) {
        const size_t u = static_cast<size_t>(i);
        // Selection stops at the first entry failing either limit, even if a later one would pass.
        if (!(s0_[u] > minimumPrimaryScore_) || !(s0_[u] > floor)) break;
        const double ms2 = ScoreMS2(texts_[u]);
        const double twoD = ScoreTwoDimensional(texts_[u]);
        selected.push_back(i);
        ms2Scores.push_back(ms2);
        twoDScores.push_back(twoD);
        // Example: s0 0.3, CS(1-D) 0.5, CS(2-D) 0.4 and CS(MS2) 0.6 give 3 + 0.04 + 0.006 + 0.5 ≈
        // 3.55, so s0 weighs most.
        totals.push_back(10.0 * s0_[u] + kWeight2D * twoD + kWeightMS2 * ms2 + cs1d_[u]);
    }
    const std::vector<int> ascending = DenovoAscendingOrder(totals);
    candidateCount_ = static_cast<int>(selected.size());
    for (int k = 0; k < candidateCount_; ++k) {
        // Row k takes position count - 1 - k of the ascending order, so row 0 holds the largest
        // total.
        const int r = ascending[static_cast<size_t>(candidateCount_ - 1 - k)];
        const size_t i = static_cast<size_t>(selected[static_cast<size_t>(r)]);
        DenovoCandidate& row = table_[static_cast<size_t>(k)];
        row.sequence = QString::fromLatin1(texts_[i]);
        row.mh = GetSequenceMass(texts_[i]);
        row.s0 = s0_[i];
        row.cs1d = cs1d_[i];
        row.csMS2 = ms2Scores[static_cast<size_t>(r)];
        row.cs2d = twoDScores[static_cast<size_t>(r)];
    }
    return candidateCount_;
}

const DenovoCandidate* CDenovoEngine::GetCandidate(int index) const {
    // Indices outside [0, candidateCount_) give null; the pointer refers into table_ as last
    // filled by FormatSequenceTable.
    if (index < 0 || index >= candidateCount_) return nullptr;
    return &table_[static_cast<size_t>(index)];
}

}  // namespace zar
