/*
 * Holds the static and differential modification tables of the search settings. The accessors
 * index from 0, but the preset setters take 1-based rows. Static entries keep a name from the
 * default parameter texts and a mass; differential entries hold residues and a mass. Setters
 * ignore an index out of range, and getters read it as empty or zero. A preset fills in a mass
 * from a fixed table of average and monoisotopic values, chosen by massType.
 */
#include "search/ModificationTables.h"

#include "search/DefaultParamTexts.h"

#include "platform/core/Numbers.h"

namespace zar {
namespace {

struct PresetMasses {
    double average;
    double mono;
};

// A value outside the enum falls through to zero masses.
PresetMasses MassesOf(ModificationPreset preset) {
    switch (preset) {
        case ModificationPreset::Acetylation:
            return {42.0373, 42.0106};
        case ModificationPreset::Carboxymethylation:
            return {58.0133, 58.0054};
        case ModificationPreset::Formylation:
            return {28.0104, 27.9949};
        case ModificationPreset::Hydroxylation:
            return {17.0073, 17.0027};
        case ModificationPreset::IcatReagent:
            return {442.2, 442.2249};
        case ModificationPreset::Methylation:
            return {14.0269, 14.0157};
        case ModificationPreset::Oxidation:
            return {15.9994, 15.9949};
        case ModificationPreset::Phosphorylation:
            return {79.9799, 79.9663};
        case ModificationPreset::Sulphation:
            return {80.0642, 79.9568};
    }
    return {0.0, 0.0};
}

// Residue letters in the order of the static entries 4..27.
constexpr char kResidueOrder[] = "GASPVTCLIXNOBDQKZEMHFRYW";

}  // namespace

ModificationTables::ModificationTables() {
    ResetAll();
}

void ModificationTables::SetStaticModification(int index, double mass) {
    if (index < 0 || index >= kStaticCount) return;
    static_[static_cast<std::size_t>(index)].mass = mass;
}

// Unlike SetStaticModification, this replaces the name as well as the mass.
void ModificationTables::SetStaticModificationEntry(int index, const QString& name, double mass) {
    if (index < 0 || index >= kStaticCount) return;
    static_[static_cast<std::size_t>(index)] = {name, mass};
}

double ModificationTables::GetStaticModification(int index) const {
    if (index < 0 || index >= kStaticCount) return 0.0;
    return static_[static_cast<std::size_t>(index)].mass;
}

QString ModificationTables::GetStaticName(int index) const {
    if (index < 0 || index >= kStaticCount) return QString();
    return static_[static_cast<std::size_t>(index)].name;
}

void ModificationTables::SetDifferentialModification(int index, const QString& residues,
                                                     double mass) {
    if (index < 0 || index >= kDifferentialCount) return;
    DifferentialModification& entry = differential_[static_cast<std::size_t>(index)];
    entry = {};
    // Residues without a mass, or a mass without residues, leave the entry empty: ("M", 0.0)
    // stores nothing. SetDifferentialFromGrid stores such partial input as given.
    if (!residues.isEmpty() && mass != 0.0) entry = {residues, mass};
}

void ModificationTables::SetDifferentialFromGrid(int index, const QString& residues, double mass) {
    if (index < 0 || index >= kDifferentialCount) return;
    differential_[static_cast<std::size_t>(index)] = {residues, mass};
}

void ModificationTables::GetDifferentialModification(int index, QString& residues,
                                                     double& mass) const {
    if (index < 0 || index >= kDifferentialCount) {
        residues.clear();
        mass = 0.0;
        return;
    }
    const DifferentialModification& entry = differential_[static_cast<std::size_t>(index)];
    // Residues are stored as given but always returned upper-case.
    residues = entry.residues.toUpper();
    mass = entry.mass;
}

void ModificationTables::ResetStatic() {
    for (int i = 0; i < kStaticCount; ++i) {
        // Names come from consecutive default texts, starting at kStaticModificationNamesFirst.
        static_[static_cast<std::size_t>(i)] = {ParamDefaultText(kStaticModificationNamesFirst + i),
                                                0.0};
    }
}

void ModificationTables::ResetDifferential() {
    differential_.fill({});
}

void ModificationTables::ResetAll() {
    ResetStatic();
    ResetDifferential();
}

bool ModificationTables::ApplyStaticPreset(int row, ModificationPreset preset, int massType) {
    // The row is 1-based and sets entry row - 1. Rows up to kFirstResidueEntry are refused, so
    // only residue entries take a preset: row kFirstResidueEntry + 1 sets entry
    // kFirstResidueEntry.
    if (row <= kFirstResidueEntry || row > kStaticCount) return false;
    static_[static_cast<std::size_t>(row - 1)].mass = PresetMass(preset, massType);
    return true;
}

bool ModificationTables::ApplyDifferentialPreset(int row, ModificationPreset preset, int massType) {
    // Rows 1 to kDifferentialCount set entries 0 to kDifferentialCount - 1.
    if (row < 1 || row > kDifferentialCount) return false;
    differential_[static_cast<std::size_t>(row - 1)].mass = PresetMass(preset, massType);
    return true;
}

int ModificationTables::StaticEntryOfResidue(QChar letter) {
    for (int i = 0; kResidueOrder[i] != '\0'; ++i) {
        // The entry is the letter's position in kResidueOrder plus kFirstResidueEntry: 'A' gives
        // kFirstResidueEntry + 1. The match is case-sensitive, so 'a' and any unlisted letter give
        // -1.
        if (letter == QLatin1Char(kResidueOrder[i])) return kFirstResidueEntry + i;
    }
    return -1;
}

double ModificationTables::PresetMass(ModificationPreset preset, int massType) {
    const PresetMasses masses = MassesOf(preset);
    // Any massType but 1 gives the average mass.
    return massType == 1 ? masses.mono : masses.average;
}

QString ModificationTables::FormatMass(double mass) {
    // Up to 13 significant digits without trailing zeros: 15.9949 prints as "15.9949".
    return QCFormat("%.13g", mass);
}

QString ModificationTables::DisplayName(const QString& key) {
    // "add_C" gives "C"; a key without the prefix is returned unchanged.
    return key.startsWith(QLatin1String("add_")) ? key.mid(4) : key;
}

// Only masses are compared, not static names. A differential entry counts as default when it lacks
// residues or a mass, the same cases SetDifferentialModification clears.
bool ModificationTables::IsAtDefaults() const {
    for (const DifferentialModification& d : differential_) {
        if (!d.residues.isEmpty() && d.mass != 0.0) return false;
    }
    for (const StaticModification& s : static_) {
        if (s.mass != 0.0) return false;
    }
    return true;
}

}  // namespace zar
