/*
 * Declares the Options page, whose public int fields the sheet sets through the setters and reads
 * back. The consensus and peptide-mapping variants differ only in the page set they pass to the
 * protected constructor, and that set alone decides whether the Consensus Score group exists.
 */
#pragma once
// The "Options" page of the results options sheet, in its three sets (see SummaryFilterPage.h).

#include "resultviews/views/PageRadios.h"

#include <QWidget>

class QButtonGroup;

namespace zar {

class CSummaryOptionsPage : public QWidget {
    Q_OBJECT
  public:
    explicit CSummaryOptionsPage(QWidget* parent = nullptr)
        : CSummaryOptionsPage(ResultsPageSet::Summary, parent) {}
    void SetShowTimes(int showTimes);
    void SetScoreMethod(int method);
    // Only stores the value: no control shows it, and no reload follows.
    void SetSingleScore(int singleScore) { this->singleScore = singleScore; }
    void LoadControls();
    void StoreControls();
    // After StoreControls this is 0 or 1, matching the checked radio.
    int showTimes = 0;
    // 1 selects the second Consensus Score radio, Ranking + XCorr + Delta Cn.
    int scoreMethod = 1;
    int singleScore = 0;
    QButtonGroup* DisplayGroup() const { return display_; }
    QButtonGroup* ScoreGroup() const { return score_; }

  protected:
    CSummaryOptionsPage(ResultsPageSet set, QWidget* parent);

  private:
    QButtonGroup* display_;
    QButtonGroup* score_ = nullptr;  // none on the peptide-mapping page
};

class CConsensusOptionsPage : public CSummaryOptionsPage {
    Q_OBJECT
  public:
    explicit CConsensusOptionsPage(QWidget* parent = nullptr)
        : CSummaryOptionsPage(ResultsPageSet::Consensus, parent) {}
};

class CMassmapOptionsPage : public CSummaryOptionsPage {
    Q_OBJECT
  public:
    explicit CMassmapOptionsPage(QWidget* parent = nullptr)
        : CSummaryOptionsPage(ResultsPageSet::Massmap, parent) {}
};

}  // namespace zar
