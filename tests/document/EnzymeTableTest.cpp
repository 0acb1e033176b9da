/*
 * Checks how enzyme rules are read from text of the form name, sense, cleavage residues and
 * blocking residues, written back to text, and held by the table. The table fills its slots from
 * the stored settings or, where none is stored, from the built-in rules. Parsing returns how many
 * fields it read and clears every field the text does not supply. Reading the table writes
 * nothing, and a reset returns it to the built-in rules while leaving the stored entries as they
 * are.
 */
#include "document/EnzymeTable.h"
#include "document/Settings.h"

#include "platform/registry/RegKey.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace zar;

TEST(EnzymeTableTest, ParseRecordReadsFourFields) {
    EnzymeRecord r;
    // Runs of blanks between fields are skipped, so the double blank before "-" still gives four
    // fields, and "-" is kept as the blocking text itself.
    EXPECT_EQ(ParseEnzymeRecord("Trypsin_modified 1 KRLNH  -", r), 4);
    EXPECT_EQ(r.name, "Trypsin_modified");
    EXPECT_EQ(r.sense, 1);
    EXPECT_EQ(r.cleavage, "KRLNH");
    EXPECT_EQ(r.blocking, "-");
}

TEST(EnzymeTableTest, ShortTextLeavesNoStaleFields) {
    EnzymeRecord r;
    ParseEnzymeRecord("Trypsin 1 KR P", r);
    // The record still holds the Trypsin fields here; a count of 2 means only name and sense were
    // found, and the checks below show the unread fields are emptied rather than kept.
    EXPECT_EQ(ParseEnzymeRecord("AspN 0", r), 2);
    EXPECT_EQ(r.name, "AspN");
    EXPECT_EQ(r.sense, 0);
    EXPECT_TRUE(r.cleavage.isEmpty()) << "nothing of Trypsin stays behind";
    EXPECT_TRUE(r.blocking.isEmpty());
    ParseEnzymeRecord("Trypsin 1 KR P", r);
    // A lone name counts as one field and puts sense back to 0, although the previous text had set
    // it to 1.
    EXPECT_EQ(ParseEnzymeRecord("Odd", r), 1);
    EXPECT_EQ(r.sense, 0);
    EXPECT_EQ(ParseEnzymeRecord("", r), 0);
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(r.sense, 0);
}

// The words are 300, 40 and 40 characters long; the name is cut to 127 characters and each residue
// list to 23, yet all four fields still count as read.
TEST(EnzymeTableTest, LongWordsAreCutToTheCapacities) {
    EnzymeRecord r;
    const QString text = QString(300, 'N') + " 1 " + QString(40, 'K') + " " + QString(40, 'P');
    EXPECT_EQ(ParseEnzymeRecord(text, r), 4);
    EXPECT_EQ(r.name.size(), 127);
    EXPECT_EQ(r.cleavage.size(), 23);
    EXPECT_EQ(r.blocking.size(), 23);
}

TEST(EnzymeTableTest, TextFormRoundTripsForEveryBuiltInRule) {
    // Every slot must survive a format-then-parse round trip; slots from kBuiltInEnzymeCount
    // upward have default texts that parse to empty records.
    for (int i = 0; i < kEnzymeSlotCount; ++i) {
        EnzymeRecord r;
        ParseEnzymeRecord(DefaultEnzymeText(i), r);
        EnzymeRecord again;
        ParseEnzymeRecord(FormatEnzymeRecord(r), again);
        EXPECT_EQ(r, again) << i;
        EXPECT_EQ(r.isEmpty(), i >= kBuiltInEnzymeCount) << i;
    }
    EXPECT_EQ(DefaultEnzymeText(1), "Trypsin 1 KR -");
    EXPECT_EQ(DefaultEnzymeText(16), "Elastase/Tryp/Chymo 1 ALIVKRWFY P");
}

TEST(EnzymeTableTest, ReadsTheStoredTableAndFallsBackToBuiltInRules) {
    zartest::ScopedConfigDir config;
    {
        // With nothing stored in the fresh configuration folder, every record comes from the
        // built-in rules.
        CEnzymeTable table;
        EXPECT_EQ(table.GetRecords()[1].name, "Trypsin");
        EXPECT_EQ(table.GetRecords()[14].sense, 0);
        EXPECT_TRUE(table.GetRecords()[20].isEmpty());
    }
    // Nothing was written by reading.
    EXPECT_FALSE(RegKey::keyExists(RegRoot::LocalMachine, kEnzymeTableKey));

    // Entries are stored before the table is built, so the new table picks them up: slot 20 is
    // otherwise empty, and slot 1 overrides the built-in Trypsin.
    SetEnzymeEntry(20, "Pepsin 1 FL -");
    SetEnzymeEntry(1, "Trypsin_modified 1 KRLNH  -");
    CEnzymeTable table;
    EXPECT_EQ(table.GetRecords()[20].name, "Pepsin");
    EXPECT_EQ(table.GetRecords()[1].cleavage, "KRLNH");
    // The stored text comes back exactly as written, not re-formatted from the parsed record.
    EXPECT_EQ(GetEnzymeEntry(1), "Trypsin_modified 1 KRLNH  -");  // double blank kept

    // ResetToDefaults changes only the records held in memory.
    table.ResetToDefaults();
    EXPECT_EQ(table.GetRecords()[1].name, "Trypsin");
    EXPECT_TRUE(table.GetRecords()[20].isEmpty());
    EXPECT_EQ(GetEnzymeEntry(20), "Pepsin 1 FL -");  // reset does not write the settings

    // Once the whole key is deleted, a new table falls back to the built-in rules for every slot
    // checked.
    RegKey::deleteKey(RegRoot::LocalMachine, kEnzymeTableKey);
    CEnzymeTable restored;
    EXPECT_EQ(restored.GetRecords()[1].name, "Trypsin");
    EXPECT_TRUE(restored.GetRecords()[20].isEmpty());
}
