#include "search/ParamFile.h"
#include "platform/core/Status.h"

#include "platform/core/Numbers.h"
#include "platform/core/RegularFile.h"
#include "platform/core/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zar {
namespace {

const QChar kLineEnd = QLatin1Char('\n');

// Comments shorter than this (";" and the line end) are not worth keeping.
constexpr int kMinimumKeptComment = 3;
// Column layout of rewritten lines: the comment of a number entry starts at column
// kNumberCommentBase + length of the value, that of a text entry at kTextCommentColumn + 1.
constexpr int kNumberCommentBase = 35;
constexpr int kTextCommentColumn = 35;
constexpr int kLongKeyPadding = 10;

bool IsEmptyLine(const QString& line) {
    return line.isEmpty() || line == kLineEnd;
}

// True when the bytes end with a line end, in any of the encodings the reader accepts.
bool EndsWithLineEnd(const QByteArray& bytes) {
    return bytes.endsWith('\n') || bytes.endsWith('\r') || bytes.endsWith(QByteArray("\n\0", 2)) ||
           bytes.endsWith(QByteArray("\r\0", 2));
}

// `refusal`: why the file at the path is not read as the program's own (a link of another
// user's), said after the message.
Status OpenFailure(const QString& path, const QString& refusal = QString()) {
    QString text = QStringLiteral(
                       "Couldn't open the parameter file\n\n%1\n\ntherefore the "
                       "default values will be used")
                       .arg(path);
    if (!refusal.isEmpty()) text += QStringLiteral("\n\n") + refusal;
    return Status::Warned(text);
}

// Whether the group `gid` is the user's own: the user's primary group, named as the user is.
bool IsUsersOwnGroup(gid_t gid) {
    const passwd* user = ::getpwuid(::geteuid());
    if (!user || user->pw_gid != gid) return false;
    const QByteArray name(user->pw_name);
    const group* entry = ::getgrgid(gid);
    return entry && name == entry->gr_name;
}

// Whether anyone but the user or root may put a file into the folder.
bool OthersMayPutFilesIn(const struct stat& folder) {
    if (folder.st_uid != ::geteuid() && folder.st_uid != 0) return true;
    if (folder.st_mode & S_IWOTH) return true;
    return (folder.st_mode & S_IWGRP) && !IsUsersOwnGroup(folder.st_gid);
}

// Why the open file `fd`, found at `path`, is not taken as the program's own: another user's file
// in a folder others may write could hold anything they chose (a database of the user's they want
// to read, through the search's results). Empty when it is the user's or root's, or when no one
// else could have put it there.
QString ForeignFileReason(int fd, const QString& path) {
    struct stat file {};
    if (::fstat(fd, &file) != 0 || file.st_uid == ::geteuid() || file.st_uid == 0) return {};
    struct stat folder {};
    if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) == 0 &&
        !OthersMayPutFilesIn(folder))
        return {};
    const passwd* owner = ::getpwuid(file.st_uid);
    const QString who =
        owner ? QString::fromLocal8Bit(owner->pw_name) : QStringLiteral("uid %1").arg(file.st_uid);
    return QStringLiteral(
               "%1 belongs to another user (%2) in a folder others can write: it is not taken as "
               "this user's parameters")
        .arg(QDir::toNativeSeparators(path), who);
}

}  // namespace

QString MissingEntryMessage(const QString& key) {
    return QStringLiteral("The current parameters file has an invalid or missing entry.\n ") +
           QStringLiteral("Invalid/missing entry : ") + key +
           QStringLiteral("\n Press OK for selections on how to proceed.\n");
}

bool CParamFile::Open(const QString& path) {
    if (!path.isEmpty()) path_ = path;
    status_ = {};
    // The program's own file: read through no link of another user's.
    QString why;
    const int fd = path_.isEmpty() ? -1 : OpenOwnRegularDescriptor(path_, &why);
    if (fd < 0) {
        status_ = OpenFailure(path_, errno == ELOOP ? why : QString());
        return false;
    }
    if (const QString foreign = ForeignFileReason(fd, path_); !foreign.isEmpty()) {
        ::close(fd);
        status_ = OpenFailure(path_, foreign);
        return false;
    }
    QFile file;
    // Unbuffered: the file is read whole at once, a read buffer would be one copy more.
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        status_ = OpenFailure(path_);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        status_ = OpenFailure(path_);
        return false;
    }
    LoadBytes(bytes);
    return true;
}

void CParamFile::LoadBytes(const QByteArray& bytes) {
    std::vector<QString> lines;
    TextLineReader reader = TextLineReader::fromBytes(bytes);
    QString line;
    while (reader.readLine(line)) {
        // One string per line with its line end; `line` keeps its room for the next line.
        QString stored(line.size() + 1, Qt::Uninitialized);
        std::copy(line.cbegin(), line.cend(), stored.begin());
        stored[line.size()] = kLineEnd;
        lines.push_back(std::move(stored));
    }
    // The last line keeps no line end when the file has none.
    if (!lines.empty() && !EndsWithLineEnd(bytes)) lines.back().chop(1);
    lines_ = std::move(lines);
}

void CParamFile::LoadDefaults(int first, int last) {
    std::vector<QString> lines;
    for (int id = first; id < last; ++id) lines.push_back(ParamDefaultText(id));
    lines_ = std::move(lines);
}

void CParamFile::LoadDefaults(ParamFileType type) {
    const ParamFileInfo& info = InfoOf(type);
    LoadDefaults(info.firstDefaultId, info.endDefaultId);
}

bool CParamFile::HasEntry(const QString& name1, int length1, const QString& name2,
                          int length2) const {
    const auto found = [this](const QString& name, int length) {
        return !name.isNull() && IndexOfLineStartingWith(name.left(length)) >= 0;
    };
    return found(name1, length1) || found(name2, length2);
}

int CParamFile::FindLine(const QString& name, int length) const {
    const int index = IndexOfLineStartingWith(name.left(length));
    return index < 0 ? 0 : index;
}

int CParamFile::IndexOfLineStartingWith(const QString& name) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].startsWith(name)) return static_cast<int>(i);
    }
    return -1;
}

int CParamFile::FindKeyLine(const QString& key) const {
    if (key.isEmpty()) return -1;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].contains(key)) return static_cast<int>(i);
    }
    return -1;
}

bool CParamFile::GetEntryString(const QString& key, QString& value) const {
    if (!IsLoaded()) return false;
    const int index = FindKeyLine(key);
    if (index < 0) return false;
    const QString& line = lines_[static_cast<std::size_t>(index)];
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) return false;
    qsizetype start = equals + 1;
    while (start < line.size() && line[start] == QLatin1Char(' ')) ++start;
    QString text = line.mid(start);
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'));
    if (semicolon >= 0) text.truncate(semicolon);
    if (text.endsWith(kLineEnd)) text.chop(1);
    while (text.endsWith(QLatin1Char(' '))) text.chop(1);
    value = text;
    return true;
}

bool CParamFile::GetEntryDouble(const QString& key, double& value) const {
    QString text;
    if (!GetEntryString(key, text)) return false;
    const QByteArray bytes = text.toLatin1();
    std::size_t used = 0;
    // "%f" reads a single-precision number: the text's nearest float, infinite beyond its range.
    const auto x =
        static_cast<float>(LeadingDouble(std::string_view(bytes.constData(), bytes.size()), &used));
    if (used == 0 || !std::isfinite(x)) return false;
    // Four decimals kept as the store always kept them: 0.5 added to ten thousand times the
    // single-precision value, cut toward zero ("0.00005" gives 0, its float being just below;
    // "0.00015" gives 0.0002). A negative value is rounded as its size is: cut toward zero after
    // 0.5 is added, it would lose a ten-thousandth even when it has no more decimals than that
    // (-1.5 would read as -1.4999, and be saved so).
    const double scaled = std::trunc(std::fabs(static_cast<double>(x)) * 10000.0 + 0.5) * 0.0001;
    value = x < 0.0f ? -scaled : scaled;
    return true;
}

bool CParamFile::GetEntryInt(const QString& key, int& value) const {
    QString text;
    if (!GetEntryString(key, text)) return false;
    const QByteArray bytes = text.toLatin1();
    std::size_t used = 0;
    const long long x = LeadingInt(std::string_view(bytes.constData(), bytes.size()), 10, &used);
    if (used == 0 || x < INT_MIN || x > INT_MAX) return false;
    value = static_cast<int>(x);
    return true;
}

bool CParamFile::IsLoaded() const {
    return !lines_.empty() && !lines_.front().isEmpty();
}

bool CParamFile::SetEntryDouble(const QString& key, double value) {
    return SetEntryText(key, QCFormat("%2.4f", value), Padding::Number);
}

bool CParamFile::SetEntryInt(const QString& key, int value) {
    return SetEntryText(key, QCFormat("%d", value), Padding::Number);
}

bool CParamFile::SetEntryString(const QString& key, const QString& text) {
    return SetEntryText(key, text, Padding::Text);
}

bool CParamFile::ReplaceValue(const QString& key, const QString& value) {
    if (FindKeyLine(key) < 0) return false;
    return SetEntryText(key, value, Padding::Text, true);
}

bool CParamFile::SetEntryText(const QString& key, const QString& value, Padding padding,
                              bool keepLineKey) {
    // The key's own line first, wherever it is; only a key that no line holds takes the first
    // empty line, so the blank lines between sections are never taken by a key that exists.
    int target = FindKeyLine(key);
    QString comment;
    QString lineKey = key;
    if (target >= 0) {
        const QString& line = lines_[static_cast<std::size_t>(target)];
        const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
        if (semicolon >= 0) comment = line.mid(semicolon);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (keepLineKey && equals > 0) lineKey = line.left(equals).trimmed();
    } else {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (IsEmptyLine(lines_[i])) {
                target = static_cast<int>(i);
                break;
            }
        }
    }
    if (target < 0) {
        status_ = Status::Failed(MissingEntryMessage(key));
        return false;
    }
    status_ = {};

    const bool keepComment = comment.size() >= kMinimumKeptComment;
    qsizetype blanks = kLongKeyPadding;
    if (padding == Padding::Number) {
        if (lineKey.size() + 4 < kNumberCommentBase)
            blanks = kNumberCommentBase - 4 - lineKey.size();
    } else {
        const qsizetype used = lineKey.size() + value.size() + 3;
        if (used < kTextCommentColumn) blanks = kTextCommentColumn - used;
    }
    // Made in one piece: a parameter file is rewritten entry by entry.
    QString line;
    line.reserve(lineKey.size() + value.size() + 4 +
                 (keepComment ? blanks + 1 + comment.size() : 0));
    line += lineKey;
    line += QLatin1String(" = ");
    line += value;
    if (keepComment) {
        line.resize(line.size() + blanks + 1, QLatin1Char(' '));
        line += comment;
    } else {
        line += kLineEnd;
    }
    lines_[static_cast<std::size_t>(target)] = line;
    return true;
}

void CParamFile::SetLine(int index, const QString& text) {
    if (index < 0 || index >= GetLineCount()) return;
    lines_[static_cast<std::size_t>(index)] = text;
}

void CParamFile::AppendLine(const QString& text) {
    lines_.push_back(text);
}

bool CParamFile::Save() {
    return SaveAs(path_);
}

bool CParamFile::SaveAs(const QString& path) {
    status_ = {};
    if (path.isEmpty()) return false;
    AtomicTextWriter writer(path, AtomicTextWriter::LineEnd::CRLF);
    if (!writer.open()) {
        status_ = Status::Failed(QStringLiteral("Couldn't create the parameter file:\n%1\n\n%2")
                                     .arg(QDir::toNativeSeparators(path), writer.errorString()));
        return false;
    }
    writer.write(Text());
    if (!writer.commit()) {
        // The old file, if any, is left as it was.
        status_ = Status::Failed(QStringLiteral("Couldn't write the parameter file:\n%1\n\n%2")
                                     .arg(QDir::toNativeSeparators(path), writer.errorString()));
        return false;
    }
    return true;
}

Status CParamFile::SaveIn(CRunFolderFile& file, int folder, const QString& folderPath,
                          const QString& name) {
    status_ = {};
    if (Status begun = file.Begin(folder, folderPath, name); !begun.ok()) {
        status_ = Status::Failed(QStringLiteral("Couldn't create the parameter file:\n%1\n\n%2")
                                     .arg(file.ShownPath(), begun.text));
        return status_;
    }
    QString text = Text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    file.Write(text.toUtf8());
    if (Status written = file.Commit(); !written.ok()) {
        // The old file, if any, is left as it was.
        status_ = Status::Failed(QStringLiteral("Couldn't write the parameter file:\n%1\n\n%2")
                                     .arg(file.ShownPath(), written.text));
        return status_;
    }
    return status_;
}

bool CParamFile::HoldsKey(const QString& key) const {
    return FindKeyLine(key) >= 0;
}

void CParamFile::AddEntry(const QString& key, const QString& value, const QString& comment) {
    QString line = key + QLatin1String(" = ") + value;
    if (!comment.isEmpty()) {
        line.resize(std::max<qsizetype>(line.size() + 1, kTextCommentColumn + 1), QLatin1Char(' '));
        line += comment;
    }
    if (!line.endsWith(kLineEnd)) line += kLineEnd;
    auto at = std::find_if(lines_.begin(), lines_.end(), IsEmptyLine);
    // The line before, when it is the file's last and has no line end, gets one first.
    if (at == lines_.end() && !lines_.empty() && !lines_.back().endsWith(kLineEnd))
        lines_.back() += kLineEnd;
    lines_.insert(at, line);
}

QString CParamFile::GetLine(int index) const {
    if (index < 0 || index >= GetLineCount()) return QString();
    return lines_[static_cast<std::size_t>(index)];
}

QString CParamFile::Text() const {
    qsizetype size = 0;
    for (const QString& line : lines_) size += line.size();
    QString text;
    text.reserve(size);
    for (const QString& line : lines_) text += line;
    return text;
}

}  // namespace zar
