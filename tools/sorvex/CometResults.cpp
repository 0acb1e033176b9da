#include "tools/sorvex/CometResults.h"

#include "platform/core/Numbers.h"
#include "platform/core/ParallelFor.h"
#include "platform/core/TextFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

namespace zar {

namespace {

const char* const kColumns[] = {
    "scan",     "num",      "charge",        "exp_neutral_mass", "calc_neutral_mass", "xcorr",
    "delta_cn", "sp_score", "ions_matched",  "ions_total",       "plain_peptide",     "prev_aa",
    "next_aa",  "protein",  "protein_count", "modifications"};
enum Column {
    kScan,
    kNum,
    kCharge,
    kExpMass,
    kCalcMass,
    kXcorr,
    kDeltaCn,
    kSp,
    kIonsMatched,
    kIonsTotal,
    kPeptide,
    kPrevious,
    kNext,
    kProtein,
    kProteinCount,
    kModifications,
    kColumnCount
};

// A line of hits in a piece of the file: its Latin-1 bytes are kept in `latin1` between lines.
// False for a line that holds no hit.
bool ReadHitLine(const QString& line, const int (&at)[kColumnCount], std::string& latin1,
                 CometHit& hit) {
    if (QStringView(line).trimmed().isEmpty()) return false;
    // Fields are looked at in place, and numbers read from their Latin-1 bytes (as the text
    // conversion would give them) without a string made for each: a search has thousands of
    // hit lines of sixteen fields.
    const QList<QStringView> f = QStringView(line).split(u'\t');
    const auto view = [&](Column c) { return at[c] < f.size() ? f[at[c]] : QStringView(); };
    const auto field = [&](Column c) { return view(c).toString(); };
    const auto bytes = [&](Column c) -> std::string_view {
        const QStringView text = view(c);
        latin1.resize(static_cast<size_t>(text.size()));
        for (qsizetype k = 0; k < text.size(); ++k) {
            const char16_t u = text[k].unicode();
            latin1[static_cast<size_t>(k)] = u > 0xFF ? '?' : static_cast<char>(u);
        }
        return latin1;
    };
    const auto integer = [&](Column c) { return static_cast<int>(LeadingInt(bytes(c))); };
    const auto number = [&](Column c) { return LeadingDouble(bytes(c)); };
    hit.scan = integer(kScan);
    hit.rank = integer(kNum);
    hit.charge = integer(kCharge);
    hit.experimentalMass = number(kExpMass);
    hit.calculatedMass = number(kCalcMass);
    hit.xcorr = number(kXcorr);
    hit.deltaCn = number(kDeltaCn);
    hit.sp = number(kSp);
    hit.ionsMatched = integer(kIonsMatched);
    hit.ionsTotal = integer(kIonsTotal);
    hit.peptide = field(kPeptide);
    hit.previousResidue = field(kPrevious);
    hit.nextResidue = field(kNext);
    for (const QStringView protein : view(kProtein).split(u',', Qt::SkipEmptyParts))
        hit.proteins << protein.toString();
    hit.proteinCount = integer(kProteinCount);
    const QStringView mods = at[kModifications] >= 0 ? view(kModifications) : QStringView();
    if (mods != QLatin1String("-"))
        for (const QStringView item : mods.split(u',', Qt::SkipEmptyParts))
            hit.modifications << item.toString();
    return hit.scan > 0 && !hit.peptide.isEmpty();
}

// The hits of the lines a reader has left, in order.
std::vector<CometHit> ReadHitLines(TextLineReader& reader, const int (&at)[kColumnCount]) {
    std::vector<CometHit> hits;
    std::string latin1;
    QString line;
    while (reader.readLine(line)) {
        CometHit hit;
        if (ReadHitLine(line, at, latin1, hit)) hits.push_back(std::move(hit));
    }
    return hits;
}

// Where the lines after `from` are cut into about `pieces` pieces of whole lines: each piece
// begins after a line feed, and never with bytes a reader takes for a byte-order mark.
std::vector<qsizetype> LinePieces(const QByteArray& bytes, qsizetype from, qsizetype pieces) {
    const auto looksLikeMark = [&bytes](qsizetype at) {
        const QByteArrayView rest = QByteArrayView(bytes).sliced(at);
        return rest.startsWith("\xEF\xBB\xBF") || rest.startsWith("\xFF\xFE") ||
               rest.startsWith("\xFE\xFF");
    };
    const qsizetype size = bytes.size();
    const auto nextLine = [&bytes, size](qsizetype at) {
        const qsizetype feed = bytes.indexOf('\n', at);
        return feed < 0 ? size : feed + 1;
    };
    std::vector<qsizetype> starts{from};
    for (qsizetype k = 1; k < pieces; ++k) {
        qsizetype at = nextLine(std::max(from + (size - from) * k / pieces - 1, starts.back()));
        while (at < size && looksLikeMark(at)) at = nextLine(at);
        if (at >= size) break;
        if (at > starts.back()) starts.push_back(at);
    }
    starts.push_back(size);
    return starts;
}

}  // namespace

bool CCometResults::read(const QString& path, QString& error, const QString& named) {
    hits_.clear();
    const QString shown = named.isEmpty() ? path : named;
    const auto unreadable = [&] {
        error =
            QStringLiteral("Cannot read Comet's results %1").arg(QDir::toNativeSeparators(shown));
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return unreadable();
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return unreadable();
    file.close();
    TextLineReader reader = TextLineReader::fromBytes(bytes);
    QString line;
    if (reader.readLine(line)) version_ = line.section(QLatin1Char('\t'), 0, 0);
    int at[kColumnCount];
    std::fill(std::begin(at), std::end(at), -1);
    if (reader.readLine(line)) {
        const QStringList names = line.split(QLatin1Char('\t'));
        for (int c = 0; c < kColumnCount; ++c)
            at[c] = static_cast<int>(names.indexOf(QString::fromLatin1(kColumns[c])));
    }
    for (int c = 0; c < kColumnCount; ++c) {
        if (at[c] < 0 && c != kModifications) {
            error = QStringLiteral("Comet's results %1 have no column \"%2\"")
                        .arg(QDir::toNativeSeparators(shown), QString::fromLatin1(kColumns[c]));
            return false;
        }
    }
    // A search's thousands of hit lines are read in pieces at once, one piece per thread, and
    // taken in file order. A text of two bytes a character is read in one piece.
    std::vector<std::vector<CometHit>> pieces;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        pieces.push_back(ReadHitLines(reader, at));
    } else {
        constexpr qsizetype kPieceBytes = qsizetype{1} << 17;
        const qsizetype from = reader.bytesRead();
        const std::vector<qsizetype> starts = LinePieces(
            bytes, from, std::clamp<qsizetype>((bytes.size() - from) / kPieceBytes, 1, 16));
        pieces.resize(starts.size() - 1);
        ParallelFor(pieces.size(), [&](std::size_t k) {
            TextLineReader piece =
                TextLineReader::fromBytes(bytes.mid(starts[k], starts[k + 1] - starts[k]));
            pieces[k] = ReadHitLines(piece, at);
        });
    }
    // The hits of a scan and charge come one after the other: they are taken a run at a time.
    for (std::vector<CometHit>& piece : pieces) {
        for (auto run = piece.begin(); run != piece.end();) {
            const std::pair<int, int> key{run->scan, run->charge};
            const auto end = std::find_if(run, piece.end(), [&key](const CometHit& hit) {
                return hit.scan != key.first || hit.charge != key.second;
            });
            std::vector<CometHit>& list = hits_[key];
            list.reserve(list.size() + static_cast<size_t>(end - run));
            std::move(run, end, std::back_inserter(list));
            run = end;
        }
    }
    const auto byRank = [](const CometHit& a, const CometHit& b) { return a.rank < b.rank; };
    for (auto& [key, list] : hits_)
        if (!std::is_sorted(list.begin(), list.end(), byRank))
            std::stable_sort(list.begin(), list.end(), byRank);
    return true;
}

int CometResultsCutAt(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0) return 0;
    // Only the end is read: Comet ends every line it writes.
    constexpr qint64 kTail = 4096;
    file.seek(std::max<qint64>(0, file.size() - kTail));
    const QByteArray tail = file.readAll();
    if (tail.endsWith('\n') || tail.endsWith('\r')) return 0;
    const QByteArray last = tail.mid(tail.lastIndexOf('\n') + 1);
    return std::max(1, static_cast<int>(LeadingInt(
                           std::string_view(last.constData(), static_cast<size_t>(last.size())))));
}

bool ReadCometSearchedSpectra(const QString& path, const QString& shown,
                              std::map<std::pair<int, int>, CometSearched>& searched,
                              QString& error) {
    searched.clear();
    const QString named = QDir::toNativeSeparators(shown);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error =
            QStringLiteral("Comet's list of the spectra it searched, %1, is missing").arg(named);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error =
            QStringLiteral("Cannot read Comet's list of the spectra it searched, %1").arg(named);
        return false;
    }
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) {
        error = QStringLiteral("Comet's list of the spectra it searched, %1, ends inside a line")
                    .arg(named);
        return false;
    }
    // "S <first scan> <last scan> <charge> <time> <server> <(M+H)+> ..." opens a spectrum,
    // "M ..." is one of its peptides.
    CometSearched* current = nullptr;
    for (qsizetype at = 0; at < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0) end = bytes.size();
        const QByteArrayView line = QByteArrayView(bytes).sliced(at, end - at);
        at = end + 1;
        if (line.startsWith("S\t")) {
            const QList<QByteArray> fields = line.toByteArray().split('\t');
            bool scanOk = false;
            bool chargeOk = false;
            const int scan = fields.value(1).trimmed().toInt(&scanOk);
            const int charge = fields.value(3).trimmed().toInt(&chargeOk);
            current = scanOk && chargeOk ? &searched[{scan, charge}] : nullptr;
            if (current) current->mh = fields.value(6).trimmed().toDouble();
        } else if (line.startsWith("M\t") && current) {
            ++current->peptides;
        }
    }
    return true;
}

const std::vector<CometHit>& CCometResults::hits(int scan, int charge) const {
    static const std::vector<CometHit> kNone;
    const auto it = hits_.find({scan, charge});
    return it == hits_.end() ? kNone : it->second;
}

}  // namespace zar
