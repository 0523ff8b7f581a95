// Running a table's tests: each step sets in fields, reads the word of its address from
// the image and the row that decides it (the image explain reads, so that a test and an
// explain of an address never disagree), checks out fields, and clocks the present-state
// field from the next-state field where the table has `clock`. Failures are told as
// `FILE:LINE: test "NAME", step K: expected next=1, got 2 (address 0x0C, state=1 …,
// decided by line 14)`.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "table/image_table.h"
#include "table/language_image.h"
#include "table/language_table.h"

namespace stf {

/// Most steps one run of the tests of a table takes before it is refused.
inline constexpr std::int64_t kMostTestSteps = 1'000'000;

/// Failed steps of one test told in full; the others are counted.
inline constexpr std::int64_t kFailedStepsShown = 20;

/// What one step saw, for `stf sim`.
struct StepSeen {
  std::int64_t step = 0;      ///< 1-based, as the steps run
  std::uint32_t address = 0;  ///< the address the inputs and the state make
  std::uint32_t word = 0;     ///< its word
  std::int64_t decider = 0;   ///< its deciding row or line, or kDefaultDecider
  std::int64_t failed = 0;    ///< checks of the step that failed
};

/// What the tests run on.
struct TestBench {
  LanguageTable& language;         ///< the names and the tests
  const ImageTable* image;         ///< a plain table's image, with its deciding lines
  const WordImage* words;          ///< a language table's words and deciding rows, at any N
  std::string file;         ///< how messages name the table (source 0)
  /// How a decider is named: "line 14".
  std::function<std::string(std::int64_t decider)> decider_name;
  /// The steps a run may take, as its refusal tells it (the count is run_test's).
  std::int64_t most_steps = kMostTestSteps;
  /// Steps after which a run ends quietly (`stf sim --cycles`); -1: none.
  std::int64_t stop_after = -1;
};

/// How one test went.
struct TestOutcome {
  std::int64_t steps = 0;         ///< steps run
  std::int64_t failed_steps = 0;  ///< steps with a check that failed
  bool stopped = false;           ///< a step could not be run (told in `report`)
  bool stopped_quietly = false;   ///< the run reached TestBench::stop_after
  std::string report;             ///< the lines that tell the failures
  [[nodiscard]] bool passed() const { return failed_steps == 0 && !stopped; }
};

/// Runs `test`; `steps_left` counts down the steps a run may take (kMostTestSteps);
/// `watch`, when given, sees every step.
[[nodiscard]] TestOutcome run_test(TestBench& bench, const TableTest& test,
                                   std::int64_t& steps_left,
                                   const std::function<void(const StepSeen&)>& watch = {});

/// The word at an address and what decides it: the one place a step reads the image.
[[nodiscard]] std::uint32_t word_at(const TestBench& bench, std::uint32_t address);

/// The line or row that decides an address, or kDefaultDecider.
[[nodiscard]] std::int64_t decider_at(const TestBench& bench, std::uint32_t address);

/// A field's value: an in field's at `address`, an out field's in `word` (an active-low
/// field's lines inverted).
[[nodiscard]] std::int64_t field_value(const Symbol& field, std::uint32_t address,
                                       std::uint32_t word);

/// The in fields at an address, as the reports name it: "state=1 timer=1 car=0 walk=0".
[[nodiscard]] std::string named_address(const LanguageTable& language, std::uint32_t address);

}  // namespace stf
