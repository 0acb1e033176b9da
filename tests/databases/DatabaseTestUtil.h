#pragma once
// Small helpers for the database tests: temporary FASTA files and index records.

#include "databases/FastaIndexRecord.h"
#include "platform/core/Status.h"
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

#include <gtest/gtest.h>

namespace dbtest {

inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return QString();
    f.write(bytes);
    return path;
}

inline QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline std::vector<zar::FastaIndexRecord> ReadIndex(const QString& path) {
    const QByteArray bytes = ReadFile(path);
    std::vector<zar::FastaIndexRecord> records;
    for (qsizetype at = 0; at + zar::kFastaIndexRecordSize <= bytes.size();
         at += zar::kFastaIndexRecordSize)
        records.push_back(
            zar::ReadFastaIndexRecord(reinterpret_cast<const unsigned char*>(bytes.data() + at)));
    return records;
}

// The texts of what a look-up has for the user.
inline QStringList Texts(const std::vector<zar::Status>& messages) {
    QStringList texts;
    for (const zar::Status& m : messages) texts << m.text;
    return texts;
}

// A copy of the database fixture folder, so that indexes can be written beside the FASTA files.
class FastaFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const QDir source(zartest::DataPath("databases/fasta"));
        for (const QString& name : source.entryList(QDir::Files))
            QFile::copy(source.filePath(name), dir.filePath(name));
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

}  // namespace dbtest
