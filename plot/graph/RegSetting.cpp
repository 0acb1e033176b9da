/*
 * Reads and writes typed settings as string values under a key path built from the data system's
 * key, converting ints and doubles to and from text in a fixed format. A setting keeps only the
 * root, the path and whether the key existed; each read opens the key afresh without creating it,
 * and each write opens it with create. CMassRangeSetting layers a list of mass ranges and their
 * limits on one subkey, loading in its constructor and, when built for writing, saving in its
 * destructor. GetDefaultMassRange reads the machine default and keeps it behind a mutex until
 * ResetDefaultMassRange.
 */
#include "plot/graph/RegSetting.h"

#include "platform/core/Numbers.h"

#include <mutex>
#include <optional>

namespace zar::plot {

namespace {

constexpr char kMin[] = "Min";
constexpr char kMax[] = "Max";
constexpr char kMaxLength[] = "MaxLength";
constexpr char kPrecision[] = "Precision";
constexpr char kMaxPairs[] = "MaxPairs";
constexpr char kPairsOk[] = "Pairs OK";
constexpr char kArraySize[] = "Array Size";
constexpr char kRanges[] = "Ranges";

QString joinPath(const QString& base, const QString& sub) {
    // Parts are joined with a backslash, and an empty subkey gives the base path unchanged.
    return sub.isEmpty() ? base : base + QLatin1Char('\\') + sub;
}

}  // namespace

QString SettingIntText(int value) {
    return QCFormat("%d", value);
}
QString SettingDoubleText(double value) {
    // Fifteen significant digits are kept, so 0.1 is written as 0.1 rather than as a longer
    // expansion.
    return QCFormat("%.15g", value);
}

bool SettingTextToInt(const QString& text, int& value) {
    // Surrounding white space is trimmed first. The parse is not required to consume the whole
    // text; only a used count of zero fails, and values outside the int range are rejected rather
    // than truncated.
    const QByteArray bytes = text.trimmed().toLatin1();
    std::size_t used = 0;
    const long long v = LeadingInt(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), 0, &used);
    if (used == 0) return false;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(v);
    return true;
}

bool SettingTextToDouble(const QString& text, double& value) {
    const QByteArray bytes = text.trimmed().toLatin1();
    std::size_t used = 0;
    const double v = LeadingDouble(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), &used);
    // As for ints, text with no leading number fails and leaves value unchanged.
    if (used == 0) return false;
    value = v;
    return true;
}

CRegSetting::CRegSetting(RegRoot root, const QString& subKey, bool create) : root_(root) {
    // Any other root returns with the setting invalid and an empty path.
    if (root != RegRoot::CurrentUser && root != RegRoot::LocalMachine) return;
    path_ = joinPath(QString::fromLatin1(kDataSystemKey), subKey);
    open(create);
}

CRegSetting::CRegSetting(const CRegSetting& parent, const QString& subKey, bool create)
    : root_(parent.root_) {
    // A child of an invalid parent is itself invalid, and its subkey is not created.
    if (!parent.valid_) return;
    path_ = joinPath(parent.path_, subKey);
    open(create);
}

void CRegSetting::open(bool create) {
    // Valid when the key already exists, or when create is set and opening it with create
    // succeeds; the opened key itself is not kept.
    valid_ = RegKey::keyExists(root_, path_) || (create && RegKey(root_, path_, true).isValid());
}

bool CRegSetting::ReadString(const QString& name, QString& value) const {
    return valid_ && key().readString(name, value);
}

bool CRegSetting::ReadInt(const QString& name, int& value) const {
    QString text;
    if (!ReadString(name, text)) return false;
    return SettingTextToInt(text, value);
}

bool CRegSetting::ReadDouble(const QString& name, double& value) const {
    QString text;
    if (!ReadString(name, text)) return false;
    return SettingTextToDouble(text, value);
}

bool CRegSetting::ReadStringList(const QString& name, QStringList& value) const {
    return valid_ && key().readStringList(name, value);
}

bool CRegSetting::WriteString(const QString& name, const QString& value) {
    if (!valid_) return false;
    RegKey k(root_, path_, true);
    return k.isValid() && k.writeString(name, value);
}

bool CRegSetting::WriteInt(const QString& name, int value) {
    return WriteString(name, SettingIntText(value));
}

bool CRegSetting::WriteDouble(const QString& name, double value) {
    return WriteString(name, SettingDoubleText(value));
}

bool CRegSetting::WriteStringList(const QString& name, const QStringList& value) {
    if (!valid_) return false;
    RegKey k(root_, path_, true);
    return k.isValid() && k.writeStringList(name, value);
}

bool CRegSetting::DeleteValue(const QString& name) {
    if (!valid_) return false;
    // Deletion opens the key without create, so it fails when the key no longer exists.
    RegKey k = key();
    return k.isValid() && k.deleteValue(name);
}

CMassRangeSetting::CMassRangeSetting(const CRegSetting& parent, const QString& name,
                                     bool forWriting)
    : CRegSetting(parent, name, forWriting), m_strName(name), forWriting_(forWriting) {
    // Load runs after the base constructor has opened the subkey, which is created when missing
    // only when forWriting is set.
    Load();
}

CMassRangeSetting::~CMassRangeSetting() {
    if (forWriting_) Save();
}

bool CMassRangeSetting::Load() {
    if (!IsValid()) return false;
    // A value that is missing or holds no number leaves its member unchanged, so on first load the
    // class defaults stay.
    ReadDouble(QString::fromLatin1(kMin), m_dMin);
    ReadDouble(QString::fromLatin1(kMax), m_dMax);
    int v = 0;
    if (ReadInt(QString::fromLatin1(kMaxLength), v)) m_nMaxLength = v;
    if (ReadInt(QString::fromLatin1(kPrecision), v)) m_nPrecision = v;
    if (ReadInt(QString::fromLatin1(kMaxPairs), v)) m_nMaxPairs = v;
    if (ReadInt(QString::fromLatin1(kPairsOk), v)) m_nPairsOK = v;
    int arraySize = 0;
    // Without an Array Size value the ranges are left as they are, and the load still succeeds.
    if (!ReadInt(QString::fromLatin1(kArraySize), arraySize)) return true;
    QStringList texts;
    ReadStringList(QString::fromLatin1(kRanges), texts);
    // A size beyond any list the data system writes is a damaged value: no ranges, as for a
    // value of the wrong type, rather than a list too large to hold.
    if (arraySize > kMaxStoredRanges) return true;
    // The list has "Array Size" entries whatever "Ranges" holds: a number it lacks reads as 0,
    // as an empty text does; numbers beyond the size are not read.
    const qsizetype count = std::max(arraySize, 0);
    // Existing ranges are replaced, and a negative size yields an empty list. For example, an
    // Array Size of 3 with Ranges "100", "200", "300" gives (100, 200), (300, 0) and (0, 0).
    m_Ranges.assign(static_cast<std::size_t>(count), MassRangeEntry{});
    const auto number = [&texts](qsizetype i) {
        return i < texts.size() ? LeadingDouble(texts[i]) : 0.0;
    };
    for (qsizetype i = 0; i < count; ++i) {
        MassRangeEntry& e = m_Ranges[static_cast<std::size_t>(i)];
        e.low = number(2 * i);
        e.high = number(2 * i + 1);
    }
    return true;
}

bool CMassRangeSetting::Save() {
    if (!IsValid()) return false;
    // The writes stop at the first failure, so a failed save can leave some values already
    // written.
    if (!WriteDouble(QString::fromLatin1(kMin), m_dMin) ||
        !WriteDouble(QString::fromLatin1(kMax), m_dMax) ||
        !WriteInt(QString::fromLatin1(kMaxLength), m_nMaxLength) ||
        !WriteInt(QString::fromLatin1(kPrecision), m_nPrecision) ||
        !WriteInt(QString::fromLatin1(kMaxPairs), m_nMaxPairs) ||
        !WriteInt(QString::fromLatin1(kPairsOk), m_nPairsOK))
        return false;
    // An empty list writes no ranges: the key is the data system's, and ranges another of its
    // programs stored there stay for it.
    if (m_Ranges.empty()) return true;
    QStringList texts;
    for (const MassRangeEntry& e : m_Ranges) {
        // %g keeps six significant digits, so a low of 1234.5678 is stored as 1234.57; the list
        // alternates low and high for each range.
        texts << QCFormat("%g", e.low) << QCFormat("%g", e.high);
    }
    // Array Size is written before the list, so if the list write fails the new size is already
    // stored.
    return WriteInt(QString::fromLatin1(kArraySize), static_cast<int>(m_Ranges.size())) &&
           WriteStringList(QString::fromLatin1(kRanges), texts);
}

namespace {
std::mutex gDefaultRangeMutex;
std::optional<DefaultMassRange> gDefaultRange;
}  // namespace

DefaultMassRange GetDefaultMassRange() {
    // The lock is held across the whole read, so concurrent first calls read the settings only
    // once.
    std::lock_guard lock(gDefaultRangeMutex);
    if (gDefaultRange) return *gDefaultRange;
    const CRegSetting defaults(RegRoot::LocalMachine, QStringLiteral("Defaults\\Mass Spectrometer"),
                               false);
    // A missing key returns the fallback without caching it, so a later call looks for the key
    // again.
    if (!defaults.IsValid()) return kFallbackMassRange;
    const CMassRangeSetting setting(defaults, QStringLiteral("Mass Range"), false);
    DefaultMassRange range = kFallbackMassRange;
    // Only the first stored range is used. When the key exists but holds no range, the fallback is
    // cached.
    if (!setting.m_Ranges.empty()) range = {setting.m_Ranges[0].low, setting.m_Ranges[0].high};
    gDefaultRange = range;
    return range;
}

void ResetDefaultMassRange() {
    std::lock_guard lock(gDefaultRangeMutex);
    gDefaultRange.reset();
}

}  // namespace zar::plot
