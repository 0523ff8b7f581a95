/*
 * Runs one test against a table held in memory, as a small simulator. TestRun keeps a present
 * value for each in field; a step sets some of them, forms the address, looks up the word and its
 * decider, compares the checked fields, then clocks the next state back into the state field.
 * Blocks are run by recursion through items(), and a stop is a flag in the outcome that each level
 * tests on its way out. The free functions at the end do the lookups and field extraction, and
 * run_test wraps a single TestRun.
 */
#include "stf/test_runner.h"

#include <optional>
#include <vector>

#include "stf/diagnostic.h"
#include "stf/field_text.h"
#include "stf/language_loader.h"
#include "table/bits.h"
#include "table/language_eval.h"

namespace stf {
namespace {

class TestRun {
 public:
  TestRun(TestBench& bench, const TableTest& test, std::int64_t& steps_left,
          const std::function<void(const StepSeen&)>& watch)
      : bench_(bench),
        t_(bench.language),
        test_(test),
        steps_left_(steps_left),
        watch_(watch),
        values_(t_.symbols.size(), 0),
        evaluator_(t_, budget_) {
    for (std::size_t s = 0; s < t_.symbols.size(); ++s)
      if (t_.symbols[s].kind == SymbolKind::kInField) in_fields_.push_back(s);
  }

  // Good for one call per object, since the outcome is moved out at the end.
  TestOutcome run() {
    items(test_.items);
    return std::move(outcome_);
  }

 private:
  TestBench& bench_;
  const LanguageTable& t_;
  const TableTest& test_;
  std::int64_t& steps_left_;
  const std::function<void(const StepSeen&)>& watch_;
  // Indexed by symbol number, with slots for out fields too, which address() never reads.
  // Everything starts at 0 and keeps its value from step to step until it is set or clocked.
  std::vector<std::int64_t> values_;  // per in field, its value now
  // Must stay declared above `evaluator_`, whose constructor is given it: members are initialized
  // in the order they are declared.
  std::int64_t budget_ = kEvaluationBudget;
  Evaluator evaluator_;  // one for the run: a loop's name is set in it as the loop runs
  std::vector<std::size_t> in_fields_;
  TestOutcome outcome_;
  std::int64_t last_got_ = 0;

  // Source 0 is the table itself, shown under the bench's name for it; other numbers index the
  // further sources.
  std::string file_of(const Place& place) const {
    return place.source == 0 ? bench_.file
                             : t_.sources[static_cast<std::size_t>(place.source)].name;
  }
  std::string where(const Place& place) const {
    return file_of(place) + ":" + std::to_string(place.line);
  }
  // "test "NAME", step K"; the steps of `stf sim` are of no named test.
  std::string step_named(const char* before = "") const {
    // With `before` given, the step meant is one not yet counted, so 1 is added: after 4 finished
    // steps a bad repeat count reads "before step 5", while a problem inside the fifth step reads
    // "step 5".
    const std::string step =
        std::string(before) + "step " + std::to_string(outcome_.steps + (*before ? 1 : 0));
    return test_.name.empty() ? step : "test \"" + test_.name + "\", " + step;
  }
  // A step that cannot be run ends the test; a block's count or bounds are worked out
  // before the step that comes next.
  void stop(const Place& place, const std::string& message, const char* before = "") {
    outcome_.report += format_diagnostic(
        bench_.file, language_diagnostic(t_, Severity::kError, place,
                                         message + " (" + step_named(before) + ")", bench_.file));
    // Only a flag: the caller must still return, and items() and its loops test it before going
    // on.
    outcome_.stopped = true;
  }

  // Joins the in fields into one address. With state = 5 at bits 5 to 3 and a one-line field = 1
  // at bit 2, that is 0x28 | 0x04 = 0x2c. Values are not masked here, so each must already fit its
  // field, which set() checks; address bits that belong to no field stay 0.
  std::uint32_t address() const {
    std::uint32_t address = 0;
    for (std::size_t s : in_fields_)
      address |= static_cast<std::uint32_t>(values_[s]) << t_.symbols[s].low;
    return address;
  }

  // An expression's value at the present address; none, with the test stopped, on a
  // problem.
  std::optional<std::int64_t> value(int node) {
    // The evaluator is moved to the present address on each call, because steps, resets and
    // clocking change the values between calls.
    evaluator_.at(address());
    const std::optional<std::int64_t> v = evaluator_.value(node);
    if (!v) {
      std::string message = evaluator_.error().message;
      message += " at address " + hex_address(address(), t_.address_lines) + " (" +
                 named_address(t_, address()) + ")";
      stop(evaluator_.error().place, message);
    }
    return v;
  }

  // Sets in fields, every value worked out before any is set.
  bool set(const std::vector<StepField>& sets) {
    std::vector<std::int64_t> given;
    for (const StepField& field : sets) {
      const std::optional<std::int64_t> v = value(field.expression);
      if (!v) return false;
      const Symbol& symbol = t_.symbols[static_cast<std::size_t>(field.symbol)];
      // The largest value that fits: 3 lines give 7. The shift is done in 64 bits, so a field of
      // 32 lines does not overflow it.
      const std::int64_t top = (std::int64_t{1} << symbol.width()) - 1;
      if (*v < 0 || *v > top) {
        stop(field.place, std::to_string(*v) + " does not fit '" + symbol.name + "' (" +
                              std::to_string(symbol.width()) +
                              (symbol.width() == 1 ? " line" : " lines") + ": 0 to " +
                              std::to_string(top) + ")");
        return false;
      }
      given.push_back(*v);
    }
    // Nothing is stored until the whole list has passed, so expressions that swap two fields both
    // read the old values, and a failed list leaves the fields as they were.
    for (std::size_t i = 0; i < sets.size(); ++i)
      values_[static_cast<std::size_t>(sets[i].symbol)] = given[i];
    return true;
  }

  void step(const TestItem& item) {
    // Reaching the requested number of steps is not an error: the run ends without a message, and
    // before the shared allowance is touched.
    if (outcome_.steps == bench_.stop_after) {
      outcome_.stopped_quietly = true;
      return;
    }
    // The allowance belongs to the caller and may already be partly used by earlier tests. With 1
    // left, this step runs and the next one stops the test.
    if (steps_left_-- <= 0) {
      stop(item.place,
           "the steps pass " + std::to_string(bench_.most_steps) + ", the most one run takes",
           "before ");
      return;
    }
    // Counted before the sets are worked out, so that a message from them carries this step's
    // number.
    ++outcome_.steps;
    if (!set(item.sets)) return;
    // Address, word and decider are taken once, after the sets and before the clock, so all the
    // checks of a step look at the same moment.
    const std::uint32_t here = address();
    const std::uint32_t word = word_at(bench_, here);
    const std::int64_t decider = decider_at(bench_, here);
    std::string expected_text, got_text;
    std::int64_t failed = 0;
    for (const StepField& check : item.checks) {
      const std::optional<std::int64_t> expected = value(check.expression);
      if (!expected) return;
      const Symbol& field = t_.symbols[static_cast<std::size_t>(check.symbol)];
      const std::int64_t got = field_value(field, here, word);
      // A mismatch does not end the step or the test: the remaining checks are still compared, and
      // the mismatches are gathered into one line.
      if (got == *expected) continue;
      ++failed;
      expected_text +=
          (expected_text.empty() ? "" : " ") + field.name + "=" + std::to_string(*expected);
      got_text += (got_text.empty() ? "" : " ") + field.name + "=" + std::to_string(got);
      // Read only when exactly one check failed, so it is then that check's value; with more, the
      // text of name=value pairs is used instead.
      last_got_ = got;
    }
    // One line a failed step; one check that fails shows its value alone.
    if (failed > 0 && outcome_.failed_steps++ < kFailedStepsShown)
      outcome_.report += where(item.place) + ": " + step_named() + ": expected " + expected_text +
                         ", got " + (failed == 1 ? std::to_string(last_got_) : got_text) +
                         " (address " + hex_address(here, t_.address_lines) + ", " +
                         named_address(t_, here) + ", decided by " + bench_.decider_name(decider) +
                         ")\n";
    // The watcher is told of passing and failing steps alike, with the address as it was before
    // the clock moves the state on.
    if (watch_) watch_({outcome_.steps, here, word, decider, failed});
    // A negative clock_in means there is no state to clock. Otherwise the next state is stored
    // only now, after the checks, so the following step begins in it unless its sets override it.
    if (t_.clock_in >= 0) {
      const Symbol& next = t_.symbols[static_cast<std::size_t>(t_.clock_out)];
      values_[static_cast<std::size_t>(t_.clock_in)] = field_value(next, here, word);
    }
  }

  void items(const std::vector<TestItem>& list) {
    for (const TestItem& item : list) {
      // Tested before each item, so a stop deep inside nested blocks unwinds through every level
      // without running anything more.
      if (outcome_.stopped || outcome_.stopped_quietly) return;
      switch (item.kind) {
        case TestItem::Kind::kStep:
          step(item);
          break;
        case TestItem::Kind::kReset:
          // A bare reset puts the clocked state to 0 and leaves the other in fields alone; a reset
          // with sets changes only the fields it names. Neither counts as a step.
          if (item.sets.empty() && t_.clock_in >= 0)
            values_[static_cast<std::size_t>(t_.clock_in)] = 0;
          (void)set(item.sets);
          break;
        case TestItem::Kind::kRepeat: {
          // Worked out once, before the first pass, so changes made by the body do not alter the
          // number of passes. A count of 0 skips the body.
          const std::optional<std::int64_t> count = value(item.count);
          if (!count) return;
          if (*count < 0)
            return stop(item.place,
                        "repeat " + std::to_string(*count) + " times: a count is 0 or more",
                        "before ");
          // The flags are tested here as well as in items(), or a huge count would go on looping
          // over calls that return at once.
          for (std::int64_t k = 0; k < *count && !outcome_.stopped && !outcome_.stopped_quietly;
               ++k)
            items(item.body);
          break;
        }
        case TestItem::Kind::kFor: {
          const std::optional<std::int64_t> low = value(item.count);
          if (!low) return;
          const std::optional<std::int64_t> high = value(item.last);
          if (!high) return;
          if (*low > *high)
            return stop(item.place,
                        "the range " + std::to_string(*low) + ".." + std::to_string(*high) +
                            " is reversed (write the low bound first)",
                        "before ");
          // The upper bound is tested after the body, not in the loop condition: 3..5 runs 3, 4
          // and 5, 4..4 runs once, and `i` is never raised past `high`, so even the largest 64-bit
          // bound cannot overflow.
          for (std::int64_t i = *low; !outcome_.stopped && !outcome_.stopped_quietly; ++i) {
            evaluator_.set_constant(item.variable, i);
            items(item.body);
            if (i == *high) break;
          }
          break;
        }
      }
    }
  }
};

}  // namespace

// The words are used when the table has them, otherwise the byte image, which must then be
// present. The address is used directly as an index, with no range check.
std::uint32_t word_at(const TestBench& bench, std::uint32_t address) {
  return bench.words ? bench.words->words[address] : bench.image->values[address];
}

// Chooses its source by the same test as word_at, so a word and its decider come from the same
// table.
std::int64_t decider_at(const TestBench& bench, std::uint32_t address) {
  return bench.words ? bench.words->deciders[address] : bench.image->deciders[address];
}

std::int64_t field_value(const Symbol& field, std::uint32_t address, std::uint32_t word) {
  const std::uint32_t mask = static_cast<std::uint32_t>((std::uint64_t{1} << field.width()) - 1);
  if (field.kind == SymbolKind::kInField) return (address >> field.low) & mask;
  const std::uint32_t lines = (word >> field.low) & mask;
  return field.active_low ? ~lines & mask : lines;
}

std::string named_address(const LanguageTable& language, std::uint32_t address) {
  return address_text(language, address);  // as explain names it
}

TestOutcome run_test(TestBench& bench, const TableTest& test, std::int64_t& steps_left,
                     const std::function<void(const StepSeen&)>& watch) {
  TestOutcome outcome = TestRun(bench, test, steps_left, watch).run();
  // Failed steps are still counted once the limit for showing them is passed; this line, placed at
  // the test itself, tells how many were left out.
  if (outcome.failed_steps > kFailedStepsShown) {
    const Place& place = test.place;
    const std::string file =
        place.source == 0 ? bench.file
                          : bench.language.sources[static_cast<std::size_t>(place.source)].name;
    outcome.report += file + ":" + std::to_string(place.line) + ": " +
                      (test.name.empty() ? "" : "test \"" + test.name + "\": ") +
                      std::to_string(outcome.failed_steps - kFailedStepsShown) +
                      " more failed steps not shown\n";
  }
  return outcome;
}

}  // namespace stf
