#pragma once
// The arrow-button scenarios of the report cursor, shared by the session's tests and the main
// window's: a class of `reports` reports just opened (both buttons offered), then moves, each
// with the position shown afterwards and whether "vorheriges Zeugnis" and "nächstes Zeugnis"
// are offered.

#include <cstddef>
#include <vector>

namespace qb6::testing {

enum class Move { kNext, kPrior, kFirst, kLast };

struct ArrowStep {
    Move move;
    const char* position;
    bool prior;
    bool next;
};

struct ArrowScenario {
    size_t reports;
    std::vector<ArrowStep> steps;
};

inline const std::vector<ArrowScenario>& ArrowScenarios() {
    static const std::vector<ArrowScenario> scenarios = {
        {3,
         {{Move::kPrior, "Zeugnis 1 von 3", false, true},  // at BOF already: nothing moves
          {Move::kNext, "Zeugnis 2 von 3", true, true},
          {Move::kNext, "Zeugnis 3 von 3", true, true},
          {Move::kNext, "Zeugnis 3 von 3", true, false},  // shows the last report again
          {Move::kNext, "Zeugnis 3 von 3", true, false},  // hidden: nothing moves
          {Move::kPrior, "Zeugnis 2 von 3", true, true},
          {Move::kFirst, "Zeugnis 1 von 3", false, true},
          {Move::kLast, "Zeugnis 3 von 3", true, false}}},
        // A single report: the two buttons take turns.
        {1,
         {{Move::kNext, "Zeugnis 1 von 1", true, false},
          {Move::kPrior, "Zeugnis 1 von 1", false, true},
          {Move::kNext, "Zeugnis 1 von 1", true, false}}},
        // No report: both are offered after opening; a click on either hides both.
        {0,
         {{Move::kNext, "Zeugnis 0 von 0", false, false},
          {Move::kPrior, "Zeugnis 0 von 0", false, false}}},
    };
    return scenarios;
}

}  // namespace qb6::testing
