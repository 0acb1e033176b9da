/*
 * Builds the Options page from two radio groups: Display (scan numbers or retention time) and, on
 * every set except peptide mapping, Consensus Score. The int fields are the page's values. Each
 * setter writes a field and reloads the radios. Each click stores the checked radios back into the
 * fields at once, so fields and controls stay in step both ways without a separate apply step.
 */
#include "resultviews/views/SummaryOptionsPage.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QVBoxLayout>

namespace zar {

CSummaryOptionsPage::CSummaryOptionsPage(ResultsPageSet set, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Options"));
    auto* layout = new QVBoxLayout(this);
    auto* display = new QGroupBox(QStringLiteral("Display"), this);
    auto* displayLayout = new QVBoxLayout(display);
    display_ = RadioGroup({QStringLiteral("&Scan Numbers"), QStringLiteral("Retention &Time")},
                          display, displayLayout);
    layout->addWidget(display);
    // On the peptide-mapping set score_ stays null, which is why LoadControls and StoreControls
    // test it before use.
    if (set != ResultsPageSet::Massmap) {
        auto* score = new QGroupBox(QStringLiteral("Consensus Score"), this);
        auto* scoreLayout = new QVBoxLayout(score);
        score_ =
            RadioGroup({QStringLiteral("&Rankings"), QStringLiteral("Ranking + XCorr + &Delta Cn")},
                       score, scoreLayout);
        layout->addWidget(score);
        connect(score_, &QButtonGroup::idClicked, this, [this](int) { StoreControls(); });
    }
    layout->addStretch();
    connect(display_, &QButtonGroup::idClicked, this, [this](int) { StoreControls(); });
    // The radios start from the fields' defaults: Scan Numbers, and Ranking + XCorr + Delta Cn for
    // scoreMethod 1.
    LoadControls();
}

void CSummaryOptionsPage::SetShowTimes(int value) {
    showTimes = value;
    LoadControls();
}

void CSummaryOptionsPage::SetScoreMethod(int method) {
    scoreMethod = method;
    LoadControls();
}

void CSummaryOptionsPage::LoadControls() {
    // Any nonzero value checks the radio with id 1. For example, showTimes 2 checks Retention
    // Time, and the next click stores it back as 1.
    CheckRadio(display_, showTimes != 0 ? 1 : 0);
    if (score_) CheckRadio(score_, scoreMethod != 0 ? 1 : 0);
}

void CSummaryOptionsPage::StoreControls() {
    // When no radio is checked (checkedId -1), the field is stored as 0.
    showTimes = display_->checkedId() == 1 ? 1 : 0;
    if (score_) scoreMethod = score_->checkedId() == 1 ? 1 : 0;
}

}  // namespace zar
