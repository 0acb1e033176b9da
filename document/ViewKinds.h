#pragma once
// The numbered kinds that travel between the document, the frame and the views: the main
// window's layouts, the result sets a result belongs to, and the results window's form views.
// Their values are the numbers stored in the settings and carried by messages.

#include <optional>

namespace zar {

// The main window's layouts; the document keeps the one shown.
enum class ViewType : int {
    None = -1,
    Bitmap = 0,  // the start-up picture
    Plot = 1,
    Summary = 5,
    Zarmass = 6,
    Denovo = 7,
    Pepmatch = 8,
    Pepmap = 9,
    Massmap = 10,
    MultiConsensus = 11,  // the multiple-file consensus table alone
};
constexpr int kMaxViewType = 11;

// The layout a stored number names; none for a number that names no layout (2 to 4 are none).
constexpr std::optional<ViewType> ViewTypeOf(int stored) {
    switch (static_cast<ViewType>(stored)) {
        case ViewType::None:
        case ViewType::Bitmap:
        case ViewType::Plot:
        case ViewType::Summary:
        case ViewType::Zarmass:
        case ViewType::Denovo:
        case ViewType::Pepmatch:
        case ViewType::Pepmap:
        case ViewType::Massmap:
        case ViewType::MultiConsensus:
            return static_cast<ViewType>(stored);
    }
    return std::nullopt;
}

// The result set a result belongs to.
enum class ResultKind : int {
    None = 0,
    Sorvex = 1,          // search-engine results
    Massmap = 2,         // peptide-mapping results
    MultiConsensus = 3,  // several results folders combined
};

// The form views of the results window.
enum class ResultsViewType : int {
    None = 0,
    Blast = 1,
    Retrieve = 2,
    ShowOut = 3,
    ShowOutForEntry = 4,  // the show-output view for a protein entry
    DisplayIons = 5,
    Coverage = 6,
    SearchInfo = 7,
    SelectIons = 8,
    Xpress = 9,
};
constexpr int kMaxResultsViewType = 9;

constexpr int ToInt(ViewType t) {
    return static_cast<int>(t);
}
constexpr int ToInt(ResultKind k) {
    return static_cast<int>(k);
}
constexpr int ToInt(ResultsViewType t) {
    return static_cast<int>(t);
}

}  // namespace zar
