#include "tools/sorvex/CometResults.h"

#include "platform/core/Numbers.h"
#include "platform/core/ParallelFor.h"
#include "platform/core/TextFile.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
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

}  // namespace

// What the first two lines of Comet's results say: the version and where each column is; the
// hit lines begin at linesFrom. A text of two bytes a character is "wide".
struct CometResultsHeader {
    bool versioned = false;
    QString version;
    int at[kColumnCount];
    qsizetype linesFrom = 0;
    bool wide = false;
};

namespace {

void ReadResultsHeader(const QByteArray& bytes, CometResultsHeader& header) {
    std::fill(std::begin(header.at), std::end(header.at), -1);
    TextLineReader reader = TextLineReader::fromBytes(bytes);
    QString line;
    if (reader.readLine(line)) {
        header.versioned = true;
        header.version = line.section(QLatin1Char('\t'), 0, 0);
    }
    if (reader.readLine(line)) {
        const QStringList names = line.split(QLatin1Char('\t'));
        for (int c = 0; c < kColumnCount; ++c)
            header.at[c] = static_cast<int>(names.indexOf(QString::fromLatin1(kColumns[c])));
    }
    header.linesFrom = reader.bytesRead();
    header.wide = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

bool LooksLikeMark(const QByteArray& bytes, qsizetype at) {
    const QByteArrayView rest = QByteArrayView(bytes).sliced(at);
    return rest.startsWith("\xEF\xBB\xBF") || rest.startsWith("\xFF\xFE") ||
           rest.startsWith("\xFE\xFF");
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
    const qsizetype size = bytes.size();
    const auto nextLine = [&bytes, size](qsizetype at) {
        const qsizetype feed = bytes.indexOf('\n', at);
        return feed < 0 ? size : feed + 1;
    };
    std::vector<qsizetype> starts{from};
    for (qsizetype k = 1; k < pieces; ++k) {
        qsizetype at = nextLine(std::max(from + (size - from) * k / pieces - 1, starts.back()));
        while (at < size && LooksLikeMark(bytes, at)) at = nextLine(at);
        if (at >= size) break;
        if (at > starts.back()) starts.push_back(at);
    }
    starts.push_back(size);
    return starts;
}

// The pieces a stretch of hit lines of `size` bytes is read in at once.
qsizetype PiecesFor(qsizetype size) {
    constexpr qsizetype kPieceBytes = qsizetype{1} << 17;
    return std::clamp<qsizetype>(size / kPieceBytes, 1, 16);
}

// The hits of the whole lines of bytes [begin, end).
std::vector<CometHit> ReadHitPiece(const QByteArray& bytes, qsizetype begin, qsizetype end,
                                   const int (&at)[kColumnCount]) {
    TextLineReader piece = TextLineReader::fromBytes(bytes.mid(begin, end - begin));
    return ReadHitLines(piece, at);
}

}  // namespace

CCometResultsAhead::~CCometResultsAhead() {
    stop();
    if (fd_ >= 0) ::close(fd_);
}

void CCometResultsAhead::start(const QString& path) {
    stop();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    following_ = false;
    bytes_.clear();
    headed_ = false;
    linesFrom_ = parsed_ = 0;
    columns_.clear();
    pieces_.clear();
    readAhead_ = 0;
    path_ = path;
    stopping_ = false;
    thread_ = std::thread([this] { follow(); });
}

void CCometResultsAhead::stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
}

bool CCometResultsAhead::readOn() {
    constexpr qsizetype kChunk = qsizetype{1} << 16;
    for (;;) {
        const qsizetype had = bytes_.size();
        bytes_.resize(had + kChunk);
        const ssize_t n = ::read(fd_, bytes_.data() + had, static_cast<size_t>(kChunk));
        bytes_.resize(had + std::max<ssize_t>(n, 0));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
    }
}

void CCometResultsAhead::follow() {
    // Hit lines are read once this much of them is written.
    constexpr qsizetype kLeast = qsizetype{1} << 16;
    constexpr auto kPause = std::chrono::milliseconds(10);
    CometResultsHeader header;
    bool columns = false;
    while (!stopping_.load()) {
        if (!following_) {
            // Comet makes the file when it starts.
            fd_ = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
            if (fd_ < 0) {
                if (errno != ENOENT) return;
                std::this_thread::sleep_for(kPause);
                continue;
            }
            if (::fstat(fd_, &followed_) != 0 || !S_ISREG(followed_.st_mode)) return;
            following_ = true;
        }
        if (!readOn()) {
            following_ = false;
            return;
        }
        if (!headed_) {
            // A text with a byte-order mark is left to be read whole.
            if (bytes_.size() >= 3 && LooksLikeMark(bytes_, 0)) return;
            if (bytes_.count('\n') < 2) {
                std::this_thread::sleep_for(kPause);
                continue;
            }
            ReadResultsHeader(bytes_, header);
            columns = std::count(std::begin(header.at), std::end(header.at), -1) == 0 ||
                      (std::count(std::begin(header.at), std::end(header.at), -1) == 1 &&
                       header.at[kModifications] < 0);
            if (!columns || header.wide) return;
            headed_ = true;
            parsed_ = linesFrom_ = header.linesFrom;
            columns_.assign(std::begin(header.at), std::end(header.at));
        }
        const qsizetype whole = bytes_.lastIndexOf('\n') + 1;
        if (whole - parsed_ < kLeast) {
            std::this_thread::sleep_for(kPause);
            continue;
        }
        // A piece never begins with what a reader takes for a byte-order mark.
        if (parsed_ < bytes_.size() && LooksLikeMark(bytes_, parsed_)) return;
        pieces_.push_back(ReadHitPiece(bytes_, parsed_, whole, header.at));
        parsed_ = whole;
        readAhead_ = whole;
    }
}

bool CCometResults::read(const QString& path, QString& error, const QString& named) {
    hits_.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return unreadable(path, named, error);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return unreadable(path, named, error);
    file.close();
    CometResultsHeader header;
    ReadResultsHeader(bytes, header);
    return take(bytes, header, 0, {}, path, named, error);
}

bool CCometResults::read(CCometResultsAhead& ahead, const QString& path, QString& error,
                         const QString& named) {
    ahead.stop();
    // What was read ahead stands only for the very file Comet wrote at path, read to its end.
    struct stat atPath {};
    struct stat now {};
    if (!ahead.following_ || ::stat(QFile::encodeName(path).constData(), &atPath) != 0 ||
        atPath.st_dev != ahead.followed_.st_dev || atPath.st_ino != ahead.followed_.st_ino ||
        !ahead.readOn() || ::fstat(ahead.fd_, &now) != 0 || now.st_size != ahead.bytes_.size())
        return read(path, error, named);
    CometResultsHeader header;
    ReadResultsHeader(ahead.bytes_, header);
    if (ahead.headed_) {
        // The lines read ahead were read as the whole file's are.
        const bool same = header.linesFrom == ahead.linesFrom_ && !header.wide &&
                          std::equal(std::begin(header.at), std::end(header.at),
                                     ahead.columns_.begin(), ahead.columns_.end());
        if (!same ||
            (ahead.parsed_ < ahead.bytes_.size() && LooksLikeMark(ahead.bytes_, ahead.parsed_)))
            return read(path, error, named);
    }
    hits_.clear();
    const qsizetype from = ahead.headed_ ? ahead.parsed_ : 0;
    return take(ahead.bytes_, header, from, std::move(ahead.pieces_), path, named, error);
}

bool CCometResults::unreadable(const QString& path, const QString& named, QString& error) {
    error = QStringLiteral("Cannot read Comet's results %1")
                .arg(QDir::toNativeSeparators(named.isEmpty() ? path : named));
    return false;
}

bool CCometResults::take(const QByteArray& bytes, const CometResultsHeader& header, qsizetype from,
                         std::vector<std::vector<CometHit>> pieces, const QString& path,
                         const QString& named, QString& error) {
    const QString shown = named.isEmpty() ? path : named;
    if (header.versioned) version_ = header.version;
    for (int c = 0; c < kColumnCount; ++c) {
        if (header.at[c] < 0 && c != kModifications) {
            error = QStringLiteral("Comet's results %1 have no column \"%2\"")
                        .arg(QDir::toNativeSeparators(shown), QString::fromLatin1(kColumns[c]));
            return false;
        }
    }
    // The lines not read ahead: a search's thousands of hit lines are read in pieces at once,
    // one piece per thread, and taken in file order. A text of two bytes a character is read in
    // one piece.
    if (from == 0) from = header.linesFrom;
    if (header.wide) {
        TextLineReader reader = TextLineReader::fromBytes(bytes);
        QString line;
        reader.readLine(line);
        reader.readLine(line);
        pieces.push_back(ReadHitLines(reader, header.at));
    } else if (from < bytes.size()) {
        const std::size_t earlier = pieces.size();
        const std::vector<qsizetype> starts =
            LinePieces(bytes, from, PiecesFor(bytes.size() - from));
        pieces.resize(earlier + starts.size() - 1);
        ParallelFor(starts.size() - 1, [&](std::size_t k) {
            pieces[earlier + k] = ReadHitPiece(bytes, starts[k], starts[k + 1], header.at);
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
