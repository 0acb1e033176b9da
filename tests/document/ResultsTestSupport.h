#pragma once
// Helpers of the result-set tests: generated ".out" files and a collector of posted messages.

#include "document/DtaListRows.h"
#include "document/SearchResults.h"
#include "document/ZarMessages.h"
#include "platform/messages/Messages.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <ostream>
#include <vector>

#include <gtest/gtest.h>

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace doctest {

// A result set filled by hand, one hit record at a time.
class HandFilledHits : public zar::CSearchResults {
  public:
    HandFilledHits() { AllocateHits(); }
    zar::SearchHitRecord& Add() {
        EnsureCapacity(hitCount_);
        zar::SearchHitRecord& r = hits_[static_cast<size_t>(hitCount_)];
        r.recordIndex = hitCount_++;
        RebuildHitPositions();
        return r;
    }
};

// A file or folder of the document tests' fixtures.
inline QString Data(const char* name) {
    return zartest::DataPath(QStringLiteral("document/") + name);
}

// A result set's test, in a settings folder of its own. A result set tells through its
// statuses, never in a box of its own.
class ResultSetTest : public ::testing::Test {
  protected:
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    void TearDown() override {
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
    }
};

// What the set had to tell (the texts of its statuses), taken from it.
inline QStringList Told(zar::CSearchResults& set) {
    QStringList texts;
    for (const zar::Status& status : set.TakeStatuses()) texts << status.text;
    return texts;
}

// One search-engine ".out" file of the test run "run" (revision 11, one hit line).
inline QString SorvexOutText(const QString& name, const QString& reference, const QString& peptide,
                             double xcorr, const QString& raw = QStringLiteral("run")) {
    return QStringLiteral(
               "\n %1\n TurboSORVEX v.27 (rev. 11), (C) 1998-2006\n x\n x\n"
               " 12/10/2026, 01:30 PM, 2 sec. on node01\n"
               " (M+H)+ mass = 1000.5000 ~ 1.5000 (+2), fragment tol = 0.50, MONO/MONO\n x\n"
               " # amino acids = 300, # proteins = 3, test.fasta\n"
               " ion series nABYabcdVWXYZ: 0 1 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0\n"
               " display top 10/5\n (M* +15.9949)\n\n  #   Rank/Sp\n ---  ----\n"
               "  1.   1 /  1  1000.5100  0.0000  %2  200.0   6/10  %3      %4\n\n")
        .arg(raw + name.mid(name.indexOf(QLatin1Char('.'))))
        .arg(xcorr, 0, 'f', 4)
        .arg(reference, peptide);
}

inline bool WriteFile(const QString& path, const QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(text.toUtf8()) >= 0;
}

// Writes count files run.NNNNN.NNNNN.2.out into folder.
inline bool WriteSorvexFolder(const QString& folder, int count) {
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("run.%1.%1.2.out").arg(i + 1, 5, 10, QLatin1Char('0'));
        const QString reference = QStringLiteral("sp|P%1|PROT").arg(i % 50);
        if (!WriteFile(folder + QLatin1Char('/') + name,
                       SorvexOutText(name, reference, QStringLiteral("K.PEPTIDE%1K.R").arg(i % 7),
                                     1.0 + (i % 100) * 0.01)))
            return false;
    }
    return true;
}

// Collects the messages posted to it.
class MessageCollector : public QObject {
  public:
    struct Entry {
        unsigned message;
        zar::WPARAM wParam;
        zar::LPARAM lParam;
        QString text;
        zar::DtaListRows rows;  // of a batch of the Dta files list
    };
    std::vector<Entry> entries;

    // A row of the Dta files list as the batches carry it.
    struct DtaRow {
        int row;
        QString name;
        double seconds;
    };

    bool event(QEvent* e) override {
        if (e->type() != zar::MessageEvent::eventType()) return QObject::event(e);
        auto* m = static_cast<zar::MessageEvent*>(e);
        Entry entry{m->message(), m->wParam(), m->lParam(), QString(), {}};
        if (const QString* s = std::any_cast<QString>(&m->payload())) entry.text = *s;
        if (const auto* rows = std::any_cast<zar::DtaListRows>(&m->payload())) entry.rows = *rows;
        entries.push_back(entry);
        return true;
    }
    void deliver() { QCoreApplication::sendPostedEvents(this); }
    int count(unsigned message) const {
        int n = 0;
        for (const Entry& e : entries) n += e.message == message ? 1 : 0;
        return n;
    }
    // The Dta files list's rows of every batch, in the order posted.
    std::vector<DtaRow> dtaRows() const {
        std::vector<DtaRow> all;
        for (const Entry& e : entries) {
            if (e.message != zar::kMsgDtaRows) continue;
            int row = e.rows.firstRow;
            for (const zar::DtaListRow& r : e.rows.rows) all.push_back({row++, r.name, r.seconds});
        }
        return all;
    }
};

}  // namespace doctest
