// The grids of the ion panes: neither lets the user edit a cell.

#include "spectrumviews/views/DisplayIonsGrid.h"
#include "spectrumviews/views/IonListGrid.h"

#include "tests/frame/GridTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zar;
using namespace gridtest;

TEST(GridMayEdit, MatrixOfTheGrids) {
    std::vector<MayEditCase> cases;
    cases.push_back({"ion list", std::make_unique<CIonListGrid>(), {}});
    cases.push_back({"display ions", std::make_unique<CDisplayIonsGrid>(), {}});
    ExpectEditableCells(cases);
}
