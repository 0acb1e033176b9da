// The one file that sees the run-file library: it turns its spectra into plain records, and
// writes runs for tests and benchmarks.

#include "platform/rawfile/RawSource.h"
#include "platform/rawfile/RunFileBuffer.h"
#include "platform/rawfile/RunFileMarkup.h"
#include "platform/rawfile/RunFileWriter.h"

#include <pwiz/data/msdata/DefaultReaderList.hpp>
#include <pwiz/data/msdata/IO.hpp>
#include <pwiz/data/msdata/MSDataFile.hpp>
#include <pwiz/data/msdata/References.hpp>
#include <pwiz/data/msdata/Serializer_MGF.hpp>
#include <pwiz/data/msdata/Serializer_mzML.hpp>
#include <pwiz/data/msdata/Serializer_mzXML.hpp>
#include <pwiz/data/msdata/SpectrumListBase.hpp>
#include <pwiz/data/msdata/SpectrumList_mzXML.hpp>
#include <pwiz/utility/minimxml/SAXParser.hpp>

#include <boost/make_shared.hpp>

#include "platform/core/RegularFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <fstream>
#include <map>
#include <mutex>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace zar::rawfile {

namespace {

// Runs work that may throw; false with the exception's text when it did. Nothing thrown by
// the library gets past this file.
template <typename Work>
bool Guarded(Work&& work, QString& error) {
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unknown failure");
    }
    return false;
}

namespace pm = pwiz::msdata;
using namespace pwiz::cv;

// The first bytes by which the library tells a file's format.
constexpr qsizetype kHeadBytes = 512;

int ScanNumberOf(const std::string& id) {
    // Native ids are blank-separated "name=value" pairs; we want "scan=N".
    std::size_t pos = 0;
    while ((pos = id.find("scan=", pos)) != std::string::npos) {
        if (pos == 0 || id[pos - 1] == ' ') {
            const char* start = id.c_str() + pos + 5;
            char* end = nullptr;
            const long value = std::strtol(start, &end, 10);
            if (end != start && (*end == '\0' || *end == ' ') && value > 0 && value < (1L << 30))
                return static_cast<int>(value);
            return 0;
        }
        pos += 5;
    }
    return 0;
}

// The first whole number of a peak list's "SCANS=" value ("565", "565-567", "565,570").
int ScanNumberOfScans(const std::string& scans) {
    const char* start = scans.c_str();
    while (*start == ' ') ++start;
    char* end = nullptr;
    const long value = std::strtol(start, &end, 10);
    if (end == start || (*end != '\0' && *end != '-' && *end != ',' && *end != ' ')) return 0;
    return value > 0 && value < (1L << 30) ? static_cast<int>(value) : 0;
}

// "scan=N" anywhere in a peak list's title, as converters write it (often inside a quoted
// native id): a word of its own, the number ending at no letter or digit.
int ScanNumberOfTitle(const std::string& title) {
    const auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t pos = title.find("scan="); pos != std::string::npos;
         pos = title.find("scan=", pos + 5)) {
        if (pos > 0 && (isWordChar(title[pos - 1]) || title[pos - 1] == '_')) continue;
        const char* start = title.c_str() + pos + 5;
        char* end = nullptr;
        const long value = std::strtol(start, &end, 10);
        if (end == start || !std::isdigit(static_cast<unsigned char>(*start)) || isWordChar(*end) ||
            *end == '.')
            continue;
        if (value > 0 && value < (1L << 30)) return static_cast<int>(value);
    }
    return 0;
}

// A spectrum's scan number: from its native id; for peak lists, whose ids are positions, from
// the "SCANS=" line or the title where they carry one; 0 when nothing does.
int ScanNumberOfSpectrum(const pm::Spectrum& spectrum) {
    if (const int n = ScanNumberOf(spectrum.id)) return n;
    if (const int n = ScanNumberOfScans(spectrum.cvParam(MS_peak_list_scans).value)) return n;
    return ScanNumberOfTitle(spectrum.cvParam(MS_spectrum_title).value);
}

// A value the file gives that is no number (NaN, infinite) counts as not given.
double FiniteOr(double value, double missing) {
    return std::isfinite(value) ? value : missing;
}

bool AllFinite(const double* mz, const double* intensity, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k)
        if (!std::isfinite(mz[k]) || !std::isfinite(intensity[k])) return false;
    return true;
}

// A precursor m/z that no instrument measures (negative, not finite, absurdly large) counts as
// not given.
double PlausiblePrecursorMz(double mz) {
    constexpr double kMaxPrecursorMz = 100000.0;
    return std::isfinite(mz) && mz > 0.0 && mz <= kMaxPrecursorMz ? mz : 0.0;
}

QString ActivationOf(const pm::Activation& activation) {
    struct Kind {
        CVID cvid;
        const char* code;
    };
    // Most specific first: a supplemental activation lists its main one as well.
    static const Kind kKinds[] = {
        {MS_electron_transfer_dissociation, "etd"},
        {MS_electron_capture_dissociation, "ecd"},
        {MS_higher_energy_beam_type_collision_induced_dissociation, "hcd"},
        {MS_beam_type_collision_induced_dissociation, "hcd"},
        {MS_pulsed_q_dissociation, "pqd"},
        {MS_infrared_multiphoton_dissociation, "irmpd"},
        {MS_collision_induced_dissociation, "cid"},
    };
    for (const Kind& kind : kKinds) {
        if (activation.hasCVParam(kind.cvid)) return QLatin1String(kind.code);
    }
    return {};
}

QString IonizationOf(const pm::InstrumentConfigurationPtr& config) {
    if (!config) return {};
    for (const pm::Component& component : config->componentList) {
        if (component.type != pm::ComponentType_Source) continue;
        if (component.hasCVParamChild(MS_nanoelectrospray)) return "NSI";
        if (component.hasCVParam(MS_nanoelectrospray)) return "NSI";
        if (component.hasCVParam(MS_electrospray_ionization)) return "ESI";
        if (component.hasCVParam(MS_matrix_assisted_laser_desorption_ionization)) return "MALDI";
        if (component.hasCVParam(MS_atmospheric_pressure_chemical_ionization)) return "APCI";
    }
    return {};
}

// The format of a run named `name` whose first bytes are `head`, as the library's readers of
// the formats we read tell it ("mzML", "mzXML", "Mascot Generic"); empty when none does.
std::string FormatOf(const std::string& name, const std::string& head) {
    static const pm::Reader_mzML mzmlReader;
    static const pm::Reader_mzXML mzxmlReader;
    static const pm::Reader_MGF mgfReader;
    // The markup readers look for the root element after an XML declaration (with the zero
    // bytes of a wide text left out): without one, asking them is only slow.
    std::string narrow;
    narrow.reserve(head.size());
    for (const char c : head)
        if (c != '\0') narrow.push_back(c);
    if (narrow.find("<?xml") != std::string::npos) {
        for (const pm::Reader* reader : {static_cast<const pm::Reader*>(&mzmlReader),
                                         static_cast<const pm::Reader*>(&mzxmlReader)}) {
            std::string type = reader->identify(name, head);
            if (!type.empty()) return type;
        }
    }
    return mgfReader.identify(name, head);
}

// Whether the bytes begin as a gzip stream does.
bool IsGzip(std::string_view head) {
    return head.size() >= 2 && head[0] == '\x1f' && head[1] == '\x8b';
}

// A compressed run unpacked into a file of its own, which goes when the last reader of the run
// lets it go. The library could read the compressed file itself, but then its markup could not
// be checked on the way, nor its spectra read in parts.
class UnpackedRun {
  public:
    UnpackedRun() = default;
    UnpackedRun(const UnpackedRun&) = delete;
    UnpackedRun& operator=(const UnpackedRun&) = delete;
    ~UnpackedRun() {
        if (fd_ >= 0) ::close(fd_);
    }

    // Unpacks the gzip file at `path` into a file in the temporary folder that has no name;
    // false with the reason.
    bool unpack(const std::string& path, QString& error) {
        const QByteArray folder = QFile::encodeName(QDir::tempPath());
        fd_ = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            QByteArray name = folder + "/zar-run-XXXXXX";
            fd_ = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd_ >= 0) ::unlink(name.constData());
        }
        if (fd_ < 0) return fail(error, SystemText());
        const int in = OpenRegularDescriptor(QFile::decodeName(path.c_str()));
        if (in < 0) return fail(error, SystemText());
        z_stream z{};
        // A gzip stream (or several, one after another, as gzip writes appended files).
        if (inflateInit2(&z, MAX_WBITS + 16) != Z_OK) {
            ::close(in);
            return fail(error, QStringLiteral("no memory"));
        }
        std::vector<unsigned char> packed(std::size_t{1} << 18);
        std::vector<unsigned char> plain(std::size_t{1} << 20);
        QString why;
        bool ended = true;  // at the end of a stream, where the file may end
        for (bool more = true; more && why.isEmpty();) {
            const ssize_t got = ::read(in, packed.data(), packed.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                why = SystemText();
                break;
            }
            more = got > 0;
            z.next_in = packed.data();
            z.avail_in = static_cast<uInt>(got);
            while (z.avail_in > 0 && why.isEmpty()) {
                if (ended) {
                    inflateReset(&z);
                    ended = false;
                }
                z.next_out = plain.data();
                z.avail_out = static_cast<uInt>(plain.size());
                const int status = inflate(&z, Z_NO_FLUSH);
                if (status != Z_OK && status != Z_STREAM_END) {
                    why = QStringLiteral("it is damaged at byte %1 of the compressed file")
                              .arg(z.total_in);
                    break;
                }
                if (!writeAll(plain.data(), plain.size() - z.avail_out)) why = SystemText();
                ended = status == Z_STREAM_END;
            }
        }
        if (why.isEmpty() && !ended) why = QStringLiteral("the compressed file is cut short");
        inflateEnd(&z);
        ::close(in);
        return why.isEmpty() || fail(error, why);
    }

    // A name that opens the unpacked file while this lasts.
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

  private:
    static QString SystemText() { return QString::fromLocal8Bit(std::strerror(errno)); }
    static bool fail(QString& error, const QString& why) {
        error = QStringLiteral("it is compressed (gzip) and cannot be unpacked: ") + why;
        return false;
    }
    bool writeAll(const unsigned char* bytes, std::size_t n) {
        while (n > 0) {
            const ssize_t written = ::write(fd_, bytes, n);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            bytes += written;
            n -= static_cast<std::size_t>(written);
        }
        return true;
    }

    int fd_ = -1;
};

// Opens a run file through a stream that checks its markup as it is read, with `make` making
// the source over it; nullptr with the text when it cannot be read or its markup is broken. A
// reader of a part of the run hands its checks to the ledger of the run's first reader.
template <typename Make>
std::unique_ptr<RawSource> OpenChecked(const std::string& path,
                                       const std::shared_ptr<MarkupLedger>& ledger, QString& error,
                                       Make make) {
    const auto file = boost::make_shared<RunFileStream>(path, ledger);
    std::unique_ptr<RawSource> source;
    QString libraryError;
    const bool read = Guarded([&] { source = make(file); }, libraryError);
    // A run whose markup is broken anywhere is refused for that, whatever the library made of
    // the bytes it was given.
    const qint64 fault = read ? file->buffer().fault() : file->buffer().finishCheck();
    if (fault >= 0) {
        error = MarkupFaultText(fault, file->buffer().cutShort());
        return nullptr;
    }
    if (!read) error = libraryError;
    return read ? std::move(source) : nullptr;
}

// Where the spectra of an mzML run lie, as the first reader of the file found them.
using SpectrumPlaces = std::vector<pm::SpectrumIdentity>;

// The spectra of an mzML run read at the places another reader of the file found them: a reader
// of one part of the run needs neither the index at the file's end nor, for a run without one
// (as many converters write them), a pass over the whole file to make one. Places found in the
// run's body, not in its index, hold the spectra in the body's order, whatever they call
// themselves.
class SpectraAtPlaces : public pm::SpectrumListBase {
  public:
    SpectraAtPlaces(const boost::shared_ptr<std::istream>& stream, const pm::MSData& data,
                    std::shared_ptr<const SpectrumPlaces> places, bool inBody)
        : stream_(stream), data_(data), places_(std::move(places)), inBody_(inBody) {}

    std::size_t size() const override { return places_->size(); }
    const pm::SpectrumIdentity& spectrumIdentity(std::size_t index) const override {
        return places_->at(index);
    }

    pm::SpectrumPtr spectrum(std::size_t index, bool getBinaryData) const override {
        const pm::SpectrumIdentity& place = places_->at(index);
        stream_->clear();
        stream_->seekg(boost::iostreams::offset_to_position(place.sourceFilePosition));
        if (!*stream_) throw std::runtime_error("cannot seek to the spectrum");
        auto spectrum = boost::make_shared<pm::Spectrum>();
        pm::IO::read(*stream_, *spectrum,
                     getBinaryData ? pm::IO::ReadBinaryData : pm::IO::IgnoreBinaryData, 0, nullptr,
                     &data_);
        if (inBody_)
            spectrum->index = index;
        else if (spectrum->index != index)
            throw std::runtime_error("the spectrum is not where it was");
        pm::References::resolve(*spectrum, data_);
        return spectrum;
    }

  private:
    boost::shared_ptr<std::istream> stream_;
    const pm::MSData& data_;
    std::shared_ptr<const SpectrumPlaces> places_;
    bool inBody_;
};

// Reads up to the root element of an indexed mzML file: the run's header follows.
struct IndexedRootSkipper : pwiz::minimxml::SAXParser::Handler {
    Status startElement(const std::string& name, const Attributes&,
                        boost::iostreams::stream_offset) override {
        if (name == "indexedmzML") return Status::Done;
        throw std::runtime_error("unexpected element " + name);
    }
};

// Whether a peak list's text ends with its last entry closed: its last line that is neither
// blank nor a comment (#, ;, ! or / between entries) begins "END IONS". `tail` is the end of the
// text, `whole` when it is all of it. A peak list cut inside an entry ends in a peak, a value or a
// keyword cut short instead.
bool ClosesLastEntry(std::string_view tail, bool whole) {
    std::size_t end = tail.size();
    for (;;) {
        const std::size_t newline = end == 0 ? std::string_view::npos : tail.rfind('\n', end - 1);
        // The first line of a tail that is not the whole text may be cut by the tail's start.
        if (newline == std::string_view::npos && !whole) return true;
        const std::size_t begin = newline == std::string_view::npos ? 0 : newline + 1;
        std::string_view line = tail.substr(begin, end - begin);
        const std::size_t first = line.find_first_not_of(" \t\r");
        line = first == std::string_view::npos ? std::string_view() : line.substr(first);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        const bool comment =
            !line.empty() && std::string_view("#;!/").find(line[0]) != std::string_view::npos;
        if (!line.empty() && !comment) return line.rfind("END IONS", 0) == 0;
        if (newline == std::string_view::npos) return true;
        end = newline;
    }
}

// Where the run's parent files are named in its header (mzXML): for each, the last two bytes of
// the name, to become ".d". The library knows the kind of ids a run's spectra carry from the
// type of its parent file, and refuses a run whose parent is of a type it does not know (an mzML
// file, as converters write them); ".d" stands for a parent whose ids are scan numbers, as the
// mzXML spectra's are.
std::vector<std::pair<qint64, std::string>> ParentFileNameEnds(std::string_view header) {
    std::vector<std::pair<qint64, std::string>> ends;
    for (std::size_t at = header.find("<parentFile"); at != std::string_view::npos;
         at = header.find("<parentFile", at + 1)) {
        const std::size_t tagEnd = header.find('>', at);
        if (tagEnd == std::string_view::npos) break;
        const std::string_view tag = header.substr(at, tagEnd - at);
        std::size_t name = tag.find("fileName");
        if (name == std::string_view::npos) continue;
        name = tag.find_first_of("\"'", name);
        if (name == std::string_view::npos) continue;
        const std::size_t close = tag.find(tag[name], name + 1);
        if (close == std::string_view::npos || close - name - 1 < 2) continue;
        ends.emplace_back(static_cast<qint64>(at + close - 2), ".d");
    }
    return ends;
}

// The bytes of a file from `at`, at most `n`.
std::string BytesAt(std::istream& stream, qint64 at, std::size_t n) {
    std::string bytes(n, '\0');
    stream.clear();
    stream.seekg(at);
    stream.read(bytes.data(), static_cast<std::streamsize>(n));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(stream.gcount(), 0)));
    stream.clear();
    return bytes;
}

class PwizSource : public RawSource {
  public:
    // The run file `name` (its own name, by which its format is told), read at `path` through
    // `file`: its format is found from its name and its first bytes, and the library reads
    // spectra on demand from the open file. `unpacked`: the run unpacked from the compressed
    // file `name`, at `path`.
    // `inBody`: the spectra are found in the run's body, its index (wrong) left aside.
    PwizSource(const std::string& path, const std::string& name,
               const boost::shared_ptr<RunFileStream>& file,
               std::shared_ptr<const UnpackedRun> unpacked, bool inBody = false)
        : path_(path),
          name_(name),
          file_(file),
          stream_(file),
          unpacked_(std::move(unpacked)),
          inBody_(inBody) {
        if (!*file) throw std::runtime_error("cannot open the file");
        const std::string head = file->buffer().head().substr(0, kHeadBytes);
        if (IsGzip(head))
            throw std::runtime_error("it is compressed (gzip) twice: unpack it first");
        readRun(head);
    }
    // The mzML run again, through `file`, its spectra where `places` says: a reader of a part of
    // the run that `first` reads.
    PwizSource(const PwizSource& first, const boost::shared_ptr<RunFileStream>& file)
        : path_(first.path_),
          name_(first.name_),
          file_(file),
          stream_(file),
          unpacked_(first.unpacked_),
          places_(first.places_),
          inBody_(first.inBody_),
          type_(first.type_) {
        if (!*file) throw std::runtime_error("cannot open the file");
        if (pwiz::minimxml::xml_root_element(file->buffer().head()) == "indexedmzML") {
            IndexedRootSkipper skipper;
            pwiz::minimxml::SAXParser::parse(*file, skipper);
        }
        pm::IO::read(*file, *data_, pm::IO::IgnoreSpectrumList);
        data_->run.spectrumListPtr =
            boost::make_shared<SpectraAtPlaces>(file, *data_, places_, inBody_);
        noteSourceFile(name_, CVID_Unknown, CVID_Unknown);
        take();
    }
    // The bytes of a run file named `name`, read as the file's would be; `elementStarts`: where
    // the run's body holds its spectra, as the check of its markup found.
    PwizSource(const QByteArray& bytes, const std::string& name, std::vector<qint64> elementStarts)
        : name_(name), text_(bytes.toStdString()), bodyStarts_(std::move(elementStarts)) {
        stream_ = boost::make_shared<std::istringstream>(text_);
        const std::string head = text_.substr(0, static_cast<std::size_t>(kHeadBytes));
        if (IsGzip(head)) throw std::runtime_error("it is compressed (gzip): unpack it first");
        readRun(head);
    }

    std::size_t size() const override { return spectra_ ? spectra_->size() : 0; }

    bool read(std::size_t index, RawScanRecord& record, const PeakSink* sink,
              QString& error) const override {
        const bool read = Guarded([&] { readSpectrum(index, record, sink); }, error);
        // Whatever the library made of the bytes it was given up to a fault of the markup.
        if (file_ && file_->buffer().fault() >= 0) {
            error = MarkupFaultText(file_->buffer().fault(), file_->buffer().cutShort());
            return false;
        }
        return read;
    }

    bool finishMarkupCheck(QString& error, const std::atomic<bool>* stop) override {
        const qint64 fault = file_ ? file_->buffer().finishCheck(stop) : -1;
        if (fault < 0) return true;
        error = MarkupFaultText(fault, file_->buffer().cutShort());
        return false;
    }

    QString indexFault() const override {
        if (inBody_ || (type_ != "mzML" && type_ != "mzXML")) return {};
        const std::vector<qint64>& body = file_ ? file_->buffer().elementStarts() : bodyStarts_;
        const std::size_t count = indexPlaces_.size();
        if (count != body.size()) {
            return QStringLiteral("its index lists %1 spectra, its body holds %2")
                .arg(count)
                .arg(body.size());
        }
        for (std::size_t i = 0; i < count; ++i) {
            const qint64 place = indexPlaces_[i];
            if (place == body[i]) continue;
            // An index may point at the blanks before a spectrum's tag.
            const bool blanksBefore =
                place < body[i] && body[i] - place <= kBlanksBeforeTag &&
                BytesAt(*stream_, place, static_cast<std::size_t>(body[i] - place))
                        .find_first_not_of(" \t\r\n") == std::string::npos;
            if (!blanksBefore)
                return QStringLiteral("its index does not point at spectrum %1 of its body")
                    .arg(i + 1);
        }
        return {};
    }

    bool readByBody(QString& error) override {
        return Guarded(
            [&] {
                if (type_ == "mzML" && places_) {
                    // The spectra where the check of the markup found them: no pass of its own.
                    const std::vector<qint64>& body =
                        file_ ? file_->buffer().elementStarts() : bodyStarts_;
                    auto places = std::make_shared<SpectrumPlaces>(body.size());
                    for (std::size_t i = 0; i < body.size(); ++i) {
                        (*places)[i].index = i;
                        (*places)[i].sourceFilePosition = body[i];
                    }
                    places_ = std::move(places);
                    inBody_ = true;
                    data_->run.spectrumListPtr =
                        boost::make_shared<SpectraAtPlaces>(stream_, *data_, places_, true);
                    take();
                    return;
                }
                // The library finds the spectra in the body itself, and so does each reader.
                inBody_ = true;
                places_.reset();
                data_ = std::make_unique<pm::MSData>();
                stream_->clear();
                stream_->seekg(0);
                const std::string head = BytesAt(*stream_, 0, static_cast<std::size_t>(kHeadBytes));
                readRun(head);
            },
            error);
    }

    bool worthReadingInParts() const override { return places_ != nullptr || !inBody_; }

  private:
    static constexpr const char* kMgfType = "Mascot Generic";
    // How far before a spectrum's tag an index may point, over blanks.
    static constexpr qint64 kBlanksBeforeTag = 256;

    // Reads the run from the stream as the library's reader of its format does from a file: the
    // markup formats with or without their index (without, once the index is found wrong), and
    // the file noted as the source, with the kind of ids its spectra carry (the scan numbers of
    // mzXML spectra follow from it).
    void readRun(const std::string& head) {
        type_ = FormatOf(name_, head);
        // Each made once, when a run of its format is first read: a reader of the XML formats
        // builds its term tables when it is made, which a program that reads one run of one
        // format must not pay for the others.
        CVID idFormat = CVID_Unknown;
        CVID fileFormat = CVID_Unknown;
        if (type_ == kMgfType) {
            static const pm::Serializer_MGF mgf;
            // Before the library reads the list: over damaged bytes it gives words of its own
            // that name another fault.
            requireNoZeroBytes();
            mgf.read(stream_, *data_);
            idFormat = MS_multiple_peak_list_nativeID_format;
            fileFormat = MS_Mascot_MGF_format;
            take();
            requireLastEntryClosed();
        } else if (type_ == "mzXML") {
            readMzxml();
            idFormat = MS_scan_number_only_nativeID_format;
            fileFormat = MS_ISB_mzXML_format;
        } else if (type_ == "mzML") {
            if (!inBody_ && pwiz::minimxml::xml_root_element(head) == "indexedmzML") {
                static const pm::Serializer_mzML indexedMzml;
                indexedMzml.read(stream_, *data_);
            } else {
                static const pm::Serializer_mzML bareMzml = [] {
                    pm::Serializer_mzML::Config config;
                    config.indexed = false;
                    return pm::Serializer_mzML(config);
                }();
                bareMzml.read(stream_, *data_);
            }
        } else {
            throw std::runtime_error("unsupported file format");
        }
        noteSourceFile(name_, idFormat, fileFormat);
        take();
        if (inBody_ || (type_ != "mzML" && type_ != "mzXML")) return;
        // Where the index puts the spectra, as it stands before any reading (the library makes
        // its index again from the body when a spectrum is not where its index says).
        indexPlaces_.resize(size());
        for (std::size_t i = 0; i < size(); ++i)
            indexPlaces_[i] = spectra_->spectrumIdentity(i).sourceFilePosition;
        // An mzML run (of the current schema, whose ids need no translation) is read where its
        // index puts the spectra, by this source and by other readers alike.
        if (type_ == "mzML" && data_->version().rfind("1.0", 0) != 0) {
            auto places = std::make_shared<SpectrumPlaces>();
            places->reserve(size());
            for (std::size_t i = 0; i < size(); ++i)
                places->push_back(spectra_->spectrumIdentity(i));
            places_ = std::move(places);
            data_->run.spectrumListPtr =
                boost::make_shared<SpectraAtPlaces>(stream_, *data_, places_, false);
            take();
        }
    }

    void readMzxml() {
        static const pm::Serializer_mzXML indexedMzxml;
        // No usable index: the spectra are found by reading the whole run.
        static const pm::Serializer_mzXML bareMzxml = [] {
            pm::Serializer_mzXML::Config config;
            config.indexed = false;
            return pm::Serializer_mzXML(config);
        }();
        const auto readWith = [this](const pm::Serializer_mzXML& serializer) {
            data_ = std::make_unique<pm::MSData>();
            stream_->clear();
            stream_->seekg(0);
            serializer.read(stream_, *data_);
        };
        const auto readEither = [&] {
            if (inBody_) {
                readWith(bareMzxml);
                return;
            }
            try {
                readWith(indexedMzxml);
            } catch (const pm::SpectrumList_mzXML::index_not_found&) {
                readWith(bareMzxml);
            }
        };
        try {
            readEither();
        } catch (const std::runtime_error& e) {
            // The library's words for a parent file of a type it does not know.
            if (std::string_view(e.what()).find("unknown file type") == std::string_view::npos ||
                !hideParentFileTypes())
                throw;
            readEither();
        }
    }

    // Gives the library the run with each parent file named as one whose spectra's ids are scan
    // numbers (ParentFileNameEnds); false when the run names no parent file.
    bool hideParentFileTypes() {
        const std::string header = BytesAt(*stream_, 0, kParentFilesWithin);
        const auto ends = ParentFileNameEnds(header);
        if (ends.empty()) return false;
        if (file_) {
            file_->buffer().overlay(ends);
        } else {
            for (const auto& [at, bytes] : ends)
                text_.replace(static_cast<std::size_t>(at), bytes.size(), bytes);
            stream_ = boost::make_shared<std::istringstream>(text_);
        }
        return true;
    }
    // The header of an mzXML run names its parent files within this many bytes.
    static constexpr std::size_t kParentFilesWithin = std::size_t{1} << 16;

    // A peak list cut inside its last entry is refused: the library would read the entry's
    // peaks up to the cut as if they were all.
    void requireLastEntryClosed() {
        if (size() == 0) return;
        constexpr qint64 kTail = qint64(1) << 16;
        stream_->clear();
        stream_->seekg(0, std::ios::end);
        const qint64 length = stream_->tellg();
        const qint64 from = std::max<qint64>(length - kTail, 0);
        const std::string tail = BytesAt(*stream_, from, static_cast<std::size_t>(length - from));
        stream_->seekg(0);
        if (!ClosesLastEntry(tail, from == 0))
            throw std::runtime_error(
                QStringLiteral(
                    "it is cut short: its last entry (spectrum %1) ends without END IONS.")
                    .arg(size())
                    .toStdString());
    }

    // A peak list is text: zero bytes in it (a crash, a bad sector) mean damage, over which the
    // library would read on and join the peaks of the entries around it into one spectrum, or
    // stop with words that name another fault ("END IONS tag found without opening BEGIN IONS
    // tag" over a damaged BEGIN IONS line). Looked for in every byte before the library reads.
    void requireNoZeroBytes() const {
        const auto zeroIn = [](const char* bytes, std::size_t n) -> qint64 {
            const void* at = std::memchr(bytes, '\0', n);
            return at ? static_cast<const char*>(at) - bytes : -1;
        };
        qint64 zero = -1;
        std::string before;  // the bytes before the zero, to tell the entry it lies in
        if (path_.empty()) {
            zero = zeroIn(text_.data(), text_.size());
            if (zero >= 0) before = text_.substr(0, static_cast<std::size_t>(zero));
        } else {
            const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) return;  // the library's own open tells
            std::vector<char> block(std::size_t{1} << 20);
            for (qint64 at = 0;;) {
                const ssize_t n = ::pread(fd, block.data(), block.size(), at);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                if (const qint64 in = zeroIn(block.data(), static_cast<std::size_t>(n)); in >= 0) {
                    zero = at + in;
                    before.resize(static_cast<std::size_t>(zero));
                    for (qint64 got = 0; got < zero;) {
                        const ssize_t m = ::pread(fd, before.data() + got,
                                                  static_cast<std::size_t>(zero - got), got);
                        if (m <= 0) break;
                        got += m;
                    }
                    break;
                }
                at += n;
            }
            ::close(fd);
        }
        if (zero < 0) return;
        // The entry it lies in: the last that begins before it.
        std::size_t entry = 0;
        for (std::size_t at = before.find("BEGIN IONS"); at != std::string::npos;
             at = before.find("BEGIN IONS", at + 1)) {
            const std::size_t lineStart = before.find_last_of("\r\n", at == 0 ? 0 : at - 1);
            const bool blanksBefore =
                at == 0 || before.find_first_not_of(
                               " \t", lineStart == std::string::npos ? 0 : lineStart + 1) == at;
            if (blanksBefore) ++entry;
        }
        QString where = QStringLiteral("byte %1").arg(zero);
        if (entry > 0) where += QStringLiteral(", in entry %1").arg(entry);
        throw std::runtime_error(
            QStringLiteral("it is damaged: it holds zero bytes (from %1), which no peak list "
                           "holds.")
                .arg(where)
                .toStdString());
    }

    // The file noted as the run's source, with the kind of ids its spectra carry.
    void noteSourceFile(const std::string& name, CVID idFormat, CVID fileFormat) {
        const std::string fileName = name.substr(name.find_last_of('/') + 1);
        auto source = boost::make_shared<pm::SourceFile>(fileName, fileName);
        if (idFormat != CVID_Unknown) source->set(idFormat);
        if (fileFormat != CVID_Unknown) source->set(fileFormat);
        data_->fileDescription.sourceFilePtrs.push_back(source);
    }

    void take() {
        spectra_ = data_->run.spectrumListPtr;
        defaultConfig_ = data_->run.defaultInstrumentConfigurationPtr;
        if (!defaultConfig_ && !data_->instrumentConfigurationPtrs.empty())
            defaultConfig_ = data_->instrumentConfigurationPtrs.front();
    }

    void readSpectrum(std::size_t index, RawScanRecord& record, const PeakSink* sink) const {
        if (index >= size()) throw std::out_of_range("no such spectrum");
        // The library seeks to a spectrum without clearing its stream's state: one read that
        // ended at the file's end would leave it failed, and the next spectrum unreadable.
        stream_->clear();
        const pm::SpectrumPtr spectrum = spectra_->spectrum(index, sink != nullptr);
        record = RawScanRecord();
        record.scanNumber = ScanNumberOfSpectrum(*spectrum);
        record.msLevel = spectrum->cvParam(MS_ms_level).valueAs<int>();
        if (record.msLevel <= 0) record.msLevel = spectrum->precursors.empty() ? 1 : 2;
        if (spectrum->hasCVParam(MS_positive_scan)) record.polarity = 1;
        if (spectrum->hasCVParam(MS_negative_scan)) record.polarity = 0;
        if (spectrum->hasCVParam(MS_centroid_spectrum)) record.centroid = 1;
        if (spectrum->hasCVParam(MS_profile_spectrum)) record.centroid = 0;
        const pm::CVParam tic = spectrum->cvParam(MS_total_ion_current);
        if (!tic.empty()) record.totalIonCurrent = FiniteOr(tic.valueAs<double>(), -1.0);

        pm::InstrumentConfigurationPtr config = defaultConfig_;
        if (!spectrum->scanList.scans.empty()) {
            const pm::Scan& scan = spectrum->scanList.scans.front();
            const pm::CVParam time = scan.cvParam(MS_scan_start_time);
            if (!time.empty()) record.retentionTime = FiniteOr(time.timeInSeconds() / 60.0, 0.0);
            record.filterString = QString::fromStdString(scan.cvParam(MS_filter_string).value);
            if (!scan.scanWindows.empty()) {
                const pm::ScanWindow& window = scan.scanWindows.front();
                record.windowLow =
                    FiniteOr(window.cvParam(MS_scan_window_lower_limit).valueAs<double>(), 0.0);
                record.windowHigh =
                    FiniteOr(window.cvParam(MS_scan_window_upper_limit).valueAs<double>(), 0.0);
            }
            if (scan.instrumentConfigurationPtr) config = scan.instrumentConfigurationPtr;
        }
        record.ionization = ionizationOf(config);

        for (const pm::Precursor& precursor : spectrum->precursors) {
            RawPrecursor p;
            if (!precursor.selectedIons.empty()) {
                const pm::SelectedIon& ion = precursor.selectedIons.front();
                p.mz = PlausiblePrecursorMz(ion.cvParam(MS_selected_ion_m_z).valueAs<double>());
                p.charge = ion.cvParam(MS_charge_state).valueAs<int>();
            }
            if (p.mz <= 0.0)
                p.mz = PlausiblePrecursorMz(
                    precursor.isolationWindow.cvParam(MS_isolation_window_target_m_z)
                        .valueAs<double>());
            const pm::CVParam energy = precursor.activation.cvParam(MS_collision_energy);
            if (!energy.empty()) {
                const double value = energy.valueAs<double>();
                p.hasEnergy = std::isfinite(value);
                p.energy = p.hasEnergy ? value : 0.0;
            }
            p.activation = ActivationOf(precursor.activation);
            record.precursors.push_back(p);
        }

        if (sink) {
            pm::BinaryDataArrayPtr mzArray = spectrum->getMZArray();
            pm::BinaryDataArrayPtr intensityArray = spectrum->getIntensityArray();
            std::size_t n = 0;
            if (mzArray && intensityArray)
                n = std::min(mzArray->data.size(), intensityArray->data.size());
            if (n == 0) {
                (*sink)(nullptr, nullptr, 0);
                return;
            }
            const double* mz = &mzArray->data[0];
            const double* intensity = &intensityArray->data[0];
            // A peak that is no number cannot be placed or summed: it is left out.
            std::vector<double> finiteMz;
            std::vector<double> finiteIntensity;
            if (!AllFinite(mz, intensity, n)) {
                for (std::size_t k = 0; k < n; ++k) {
                    if (!std::isfinite(mz[k]) || !std::isfinite(intensity[k])) continue;
                    finiteMz.push_back(mz[k]);
                    finiteIntensity.push_back(intensity[k]);
                }
                n = finiteMz.size();
                if (n == 0) {
                    (*sink)(nullptr, nullptr, 0);
                    return;
                }
                mz = finiteMz.data();
                intensity = finiteIntensity.data();
            }
            if (std::is_sorted(mz, mz + n)) {
                (*sink)(mz, intensity, n);
            } else {
                std::vector<double> sortedMz(mz, mz + n);
                std::vector<double> sortedIntensity(intensity, intensity + n);
                SortByMass(sortedMz, sortedIntensity);
                (*sink)(sortedMz.data(), sortedIntensity.data(), n);
            }
        }
    }

    static void SortByMass(std::vector<double>& mz, std::vector<double>& intensity) {
        std::vector<std::size_t> order(mz.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&mz](std::size_t a, std::size_t b) { return mz[a] < mz[b]; });
        std::vector<double> sortedMz(mz.size());
        std::vector<double> sortedIntensity(mz.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            sortedMz[i] = mz[order[i]];
            sortedIntensity[i] = intensity[order[i]];
        }
        mz.swap(sortedMz);
        intensity.swap(sortedIntensity);
    }

    // Looking through the ontology for the source's kind is slow; one look per configuration.
    QString ionizationOf(const pm::InstrumentConfigurationPtr& config) const {
        const auto it = ionization_.find(config.get());
        if (it != ionization_.end()) return it->second;
        const QString ionization = IonizationOf(config);
        ionization_.emplace(config.get(), ionization);
        return ionization;
    }

  public:
    std::unique_ptr<RawSource> openAgain(QString& error) const override {
        if (path_.empty()) {
            error = QStringLiteral("not a file");
            return nullptr;
        }
        const std::shared_ptr<MarkupLedger> ledger = file_->buffer().ledger();
        if (places_) {
            return OpenChecked(path_, ledger, error,
                               [this](const boost::shared_ptr<RunFileStream>& file) {
                                   return std::make_unique<PwizSource>(*this, file);
                               });
        }
        return OpenChecked(
            path_, ledger, error, [this](const boost::shared_ptr<RunFileStream>& file) {
                auto again = std::make_unique<PwizSource>(path_, name_, file, unpacked_, inBody_);
                return again;
            });
    }

  private:
    mutable std::map<const void*, QString> ionization_;
    std::string path_;                        // where the file is read; empty for bytes
    std::string name_;                        // the run file's own name
    boost::shared_ptr<RunFileStream> file_;   // none for bytes, which are checked whole first
    boost::shared_ptr<std::istream> stream_;  // what the library reads
    std::shared_ptr<const UnpackedRun> unpacked_;
    std::string text_;                // the bytes of a run given as bytes
    std::vector<qint64> bodyStarts_;  // of a run given as bytes: where its body holds its spectra
    std::shared_ptr<const SpectrumPlaces> places_;  // for other readers; none: they start anew
    std::vector<qint64> indexPlaces_;  // where the index put the spectra when the run was opened
    bool inBody_ = false;  // the spectra are read where the body holds them, not by the index
    std::string type_;     // the format, in the library's words
    std::unique_ptr<pm::MSData> data_ = std::make_unique<pm::MSData>();
    pm::SpectrumListPtr spectra_;
    pm::InstrumentConfigurationPtr defaultConfig_;
};

}  // namespace

std::unique_ptr<RawSource> OpenRunBytes(const QByteArray& bytes, const QString& name,
                                        QString& error) {
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    std::vector<qint64> elementStarts;
    if (!CheckRunMarkup(device, error, &elementStarts)) return nullptr;
    std::unique_ptr<RawSource> source;
    Guarded(
        [&] {
            source = std::make_unique<PwizSource>(bytes, QFile::encodeName(name).toStdString(),
                                                  std::move(elementStarts));
        },
        error);
    return source;
}

std::unique_ptr<RawSource> OpenRunFile(const QString& path, QString& error) {
    const std::string name = QFile::encodeName(path).toStdString();
    std::shared_ptr<UnpackedRun> unpacked;
    std::string readAt = name;
    std::string formatName = name;
    {
        QString why;
        const int fd = OpenRegularDescriptor(path, &why);
        if (fd < 0) {
            error = why;
            return nullptr;
        }
        char magic[2] = {};
        const bool gzip = ::pread(fd, magic, 2, 0) == 2 && IsGzip(std::string_view(magic, 2));
        ::close(fd);
        if (gzip) {
            unpacked = std::make_shared<UnpackedRun>();
            if (!unpacked->unpack(name, error)) return nullptr;
            readAt = unpacked->path();
            // "run.mzML.gz" is told by its name as "run.mzML" is.
            if (QString::fromStdString(name).endsWith(QLatin1String(".gz"), Qt::CaseInsensitive))
                formatName.resize(formatName.size() - 3);
        }
    }
    return OpenChecked(readAt, nullptr, error, [&](const boost::shared_ptr<RunFileStream>& file) {
        return std::make_unique<PwizSource>(readAt, formatName, file, unpacked);
    });
}

}  // namespace zar::rawfile

namespace zar {

namespace {

namespace pm = pwiz::msdata;
using namespace pwiz::cv;

CVID ActivationCvid(const QString& activation) {
    if (activation == QLatin1String("hcd")) return MS_beam_type_collision_induced_dissociation;
    if (activation == QLatin1String("etd")) return MS_electron_transfer_dissociation;
    return MS_collision_induced_dissociation;
}

// Makes each spectrum when the writer asks for it.
class GeneratedSpectra : public pm::SpectrumListBase {
  public:
    GeneratedSpectra(int count, const std::function<RunSpectrum(int)>& make,
                     pm::InstrumentConfigurationPtr config)
        : make_(make), config_(std::move(config)) {
        identities_.resize(count);
        for (int i = 0; i < count; ++i) identities_[i].index = i;
    }

    std::size_t size() const override { return identities_.size(); }
    const pm::SpectrumIdentity& spectrumIdentity(std::size_t index) const override {
        return identities_.at(index);
    }

    pm::SpectrumPtr spectrum(std::size_t index, bool getBinaryData) const override {
        // The library's writer asks for spectra from threads of its own; the caller's `make` is
        // asked one spectrum at a time.
        const RunSpectrum made = [&] {
            const std::lock_guard<std::mutex> lock(makeLock_);
            return make_(static_cast<int>(index));
        }();
        auto spectrum = boost::make_shared<pm::Spectrum>();
        spectrum->index = index;
        spectrum->id = "scan=" + std::to_string(made.scanNumber);
        identities_[index].id = spectrum->id;
        spectrum->set(MS_ms_level, made.msLevel);
        spectrum->set(made.msLevel == 1 ? MS_MS1_spectrum : MS_MSn_spectrum);
        spectrum->set(made.positive ? MS_positive_scan : MS_negative_scan);
        spectrum->set(made.centroid ? MS_centroid_spectrum : MS_profile_spectrum);
        spectrum->scanList.set(MS_no_combination);
        pm::Scan scan;
        scan.instrumentConfigurationPtr = config_;
        scan.set(MS_scan_start_time, made.retentionTime * 60.0, UO_second);
        if (!made.filterString.isEmpty())
            scan.set(MS_filter_string, made.filterString.toStdString());
        if (made.windowHigh > made.windowLow) {
            pm::ScanWindow window;
            window.set(MS_scan_window_lower_limit, made.windowLow, MS_m_z);
            window.set(MS_scan_window_upper_limit, made.windowHigh, MS_m_z);
            scan.scanWindows.push_back(window);
        }
        spectrum->scanList.scans.push_back(scan);
        for (const RunPrecursor& p : made.precursors) {
            pm::Precursor precursor;
            precursor.isolationWindow.set(MS_isolation_window_target_m_z, p.mz, MS_m_z);
            pm::SelectedIon ion;
            ion.set(MS_selected_ion_m_z, p.mz, MS_m_z);
            if (p.charge > 0) ion.set(MS_charge_state, p.charge);
            precursor.selectedIons.push_back(ion);
            precursor.activation.set(ActivationCvid(p.activation));
            precursor.activation.set(MS_collision_energy, p.energy, UO_electronvolt);
            spectrum->precursors.push_back(precursor);
        }
        const std::size_t n = std::min(made.mz.size(), made.intensity.size());
        spectrum->defaultArrayLength = n;
        if (getBinaryData) {
            spectrum->setMZIntensityArrays(
                std::vector<double>(made.mz.begin(), made.mz.begin() + n),
                std::vector<double>(made.intensity.begin(), made.intensity.begin() + n),
                MS_number_of_detector_counts);
        }
        return spectrum;
    }

  private:
    std::function<RunSpectrum(int)> make_;
    mutable std::mutex makeLock_;
    pm::InstrumentConfigurationPtr config_;
    mutable std::vector<pm::SpectrumIdentity> identities_;
};

}  // namespace

bool WriteRunFile(const QString& path, int count, const std::function<RunSpectrum(int)>& make,
                  QString& error) {
    return rawfile::Guarded(
        [&] {
            pm::MSData data;
            data.id = "run";
            data.cvs = pm::defaultCVList();
            data.fileDescription.fileContent.set(MS_MS1_spectrum);
            // Ids are "scan=N"; saying so lets every format keep the scan numbers.
            auto sourceFile = boost::make_shared<pm::SourceFile>("source", "run", "file:///");
            sourceFile->set(MS_scan_number_only_nativeID_format);
            sourceFile->set(MS_mzML_format);
            data.fileDescription.sourceFilePtrs.push_back(sourceFile);
            auto software = boost::make_shared<pm::Software>("writer");
            software->set(MS_custom_unreleased_software_tool);
            software->version = "1";
            data.softwarePtrs.push_back(software);
            auto config = boost::make_shared<pm::InstrumentConfiguration>("IC1");
            config->componentList.push_back(pm::Component(MS_nanoelectrospray, 1));
            config->componentList.push_back(pm::Component(MS_ion_trap, 2));
            config->componentList.push_back(pm::Component(MS_inductive_detector, 3));
            config->softwarePtr = software;
            data.instrumentConfigurationPtrs.push_back(config);
            auto processing = boost::make_shared<pm::DataProcessing>("dp");
            pm::ProcessingMethod method;
            method.order = 0;
            method.softwarePtr = software;
            method.set(MS_Conversion_to_mzML);
            processing->processingMethods.push_back(method);
            data.dataProcessingPtrs.push_back(processing);
            data.run.id = "run";
            data.run.defaultInstrumentConfigurationPtr = config;
            auto spectra = boost::make_shared<GeneratedSpectra>(std::max(count, 0), make, config);
            spectra->setDataProcessingPtr(processing);
            data.run.spectrumListPtr = spectra;

            pm::MSDataFile::WriteConfig writeConfig;
            const QString lower = path.toLower();
            writeConfig.format = lower.endsWith(".mgf")     ? pm::MSDataFile::Format_MGF
                                 : lower.endsWith(".mzxml") ? pm::MSDataFile::Format_mzXML
                                                            : pm::MSDataFile::Format_mzML;
            writeConfig.binaryDataEncoderConfig.precision = pm::BinaryDataEncoder::Precision_64;
            // The library does not look at its stream's state: a full disk would leave a cut
            // file behind a success.
            std::ofstream out(QFile::encodeName(path).toStdString(),
                              std::ios::binary | std::ios::trunc);
            if (!out) throw std::runtime_error(std::strerror(errno));
            pm::MSDataFile::write(data, out, writeConfig);
            out.flush();
            if (!out) throw std::runtime_error(std::strerror(errno ? errno : EIO));
            out.close();
            if (!out) throw std::runtime_error(std::strerror(errno ? errno : EIO));
        },
        error);
}

long long ReadEveryPeakWithLibrary(const QString& path, QString& error) {
    long long peaks = 0;
    const bool read = rawfile::Guarded(
        [&] {
            pm::DefaultReaderList readers;
            pm::MSDataFile data(QFile::encodeName(path).toStdString(), &readers);
            const pm::SpectrumListPtr spectra = data.run.spectrumListPtr;
            for (std::size_t i = 0; spectra && i < spectra->size(); ++i)
                peaks +=
                    static_cast<long long>(spectra->spectrum(i, true)->getMZArray()->data.size());
        },
        error);
    return read ? peaks : -1;
}

}  // namespace zar
