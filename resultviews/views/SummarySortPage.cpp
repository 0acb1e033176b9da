/*
 * Builds a radio-button page for choosing the results sort key, showing only the keys that the
 * given set allows. The radios are made from thirteen numbered keys, and each key number is used
 * as its radio's id. A click copies the checked id into sortKey. SetSortKey and SetSingleScore
 * change a field and then call LoadControls, which checks the matching radio and enables or
 * disables the score keys.
 */
#include "resultviews/views/SummarySortPage.h"

#include <QButtonGroup>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace zar {

CSummarySortPage::CSummarySortPage(ResultsPageSet set, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Sort"));
    auto* layout = new QVBoxLayout(this);
    const Radios all = {{0, "&Filename"},
                        {1, "&Mass"},
                        {2, "&Peptide Sequence"},
                        {3, "Previous &Amino Acid"},
                        {4, "&Reference"},
                        {5, "&XCorr"},
                        {6, "&Delta Cn"},
                        {7, "&Sp"},
                        {8, "RS&p"},
                        {9, "Percent &Ions"},
                        {10, "Duplicate &Count"},
                        {11, "Protein &Weight"},
                        {12, "XPR&ESS Ratio"}};
    std::vector<int> keys;
    // The Summary set leaves keys empty, and the filter below treats an empty list as "keep all
    // thirteen".
    if (set == ResultsPageSet::Consensus)
        keys = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10};
    else if (set == ResultsPageSet::Massmap)
        keys = {0, 1, 2, 3, 7, 9, 11};
    Radios radios;
    for (const auto& radio : all)
        if (keys.empty() || std::find(keys.begin(), keys.end(), radio.first) != keys.end())
            radios.push_back(radio);
    // Only the Consensus and Massmap sets get a heading label above the radios.
    if (set != ResultsPageSet::Summary) {
        layout->addWidget(new QLabel(set == ResultsPageSet::Consensus
                                         ? QStringLiteral("Consensus Table By")
                                         : QStringLiteral("Results Table By"),
                                     this));
    }
    group_ = RadioGroup(radios, this, layout);
    // Clicking a radio stores its id, so sortKey follows the user without an explicit
    // StoreControls call.
    connect(group_, &QButtonGroup::idClicked, this, [this](int) { StoreControls(); });
    LoadControls();
}

void CSummarySortPage::SetSortKey(int key) {
    sortKey = key;
    LoadControls();
}

void CSummarySortPage::SetSingleScore(int value) {
    singleScore = value;
    LoadControls();
}

void CSummarySortPage::LoadControls() {
    CheckRadio(group_, sortKey);
    // Keys 5 to 8 (XCorr, Delta Cn, Sp, RSp) are usable only when singleScore is 0; any nonzero
    // value greys them out.
    for (int key = 5; key <= 8; ++key) EnableRadio(group_, key, singleScore == 0);
}

void CSummarySortPage::StoreControls() {
    // checkedId is -1 when no radio is checked, for example when sortKey names a key the set hid,
    // and sortKey then keeps its old value.
    if (group_->checkedId() >= 0) sortKey = group_->checkedId();
}

}  // namespace zar
