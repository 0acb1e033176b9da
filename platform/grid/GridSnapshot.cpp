#include "platform/grid/GridSnapshot.h"

namespace zar {

CGXGridSnapshot::CGXGridSnapshot(const CGXGridModel& model) : model_(model.Copy()) {}

}  // namespace zar
