#include "search/DtaListFile.h"

#include "platform/core/TextFile.h"

#include <QDir>
#include <QFile>

namespace zar {

namespace {

QByteArray Utf16LE(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

}  // namespace

CDtaListFile::CDtaListFile() = default;

CDtaListFile::~CDtaListFile() {
    Discard();
}

bool CDtaListFile::Open(const QString& path) {
    Discard();
    written_ = FileIdentity();
    auto file = std::make_unique<AtomicTextWriter>(path);
    if (!file->open()) {
        error_ = file->errorString();
        return false;
    }
    error_.clear();
    file->writeBytes(Utf16LE(QString(QChar(0xFEFF))));
    file_ = std::move(file);
    count_ = 0;
    return true;
}

void CDtaListFile::AddName(const QString& name) {
    if (!file_) return;
    file_->writeBytes(Utf16LE(name + QLatin1Char('\n')));
    ++count_;
}

bool CDtaListFile::Close() {
    if (!file_) return false;
    const bool written = file_->commit();
    if (!written) error_ = file_->errorString();
    written_ = written ? file_->writtenIdentity() : FileIdentity();
    file_.reset();
    return written;
}

void CDtaListFile::Discard() {
    file_.reset();
}

QStringList ExistingDtaFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.dta")}, QDir::Files, QDir::Name);
}

QStringList ReadDtaList(const QString& path) {
    QStringList lines;
    if (!ReadTextLines(path, lines)) return {};
    lines.removeAll(QString());
    return lines;
}

}  // namespace zar
