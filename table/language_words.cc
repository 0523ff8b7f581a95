#include "table/language_words.h"

#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "table/bits.h"
#include "table/image_table.h"

namespace stf {
namespace {

// Whether the 16 deciders from `at` are all `row`: in four 16-byte compares where there is
// SSE2 (the compilers leave the plain loop a decider at a time), else the plain loop.
bool all_of_row(const std::int32_t* at, std::int32_t row) {
#if defined(__SSE2__)
  const __m128i same = _mm_set1_epi32(row);
  const auto differs = [&](int k) {
    return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k)), same);
  };
  const __m128i any =
      _mm_or_si128(_mm_or_si128(differs(0), differs(4)), _mm_or_si128(differs(8), differs(12)));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) == 0xFFFF;
#else
  std::uint32_t differs = 0;
  for (int k = 0; k < 16; ++k) differs |= static_cast<std::uint32_t>(at[k] ^ row);
  return differs == 0;
#endif
}

// The end of the run of addresses from `address` that one row decides: 16 deciders at a
// time, once a second is the same.
std::uint32_t run_end(const std::int32_t* deciders, std::uint32_t address, std::uint32_t size) {
  const std::int32_t row = deciders[address];
  std::uint32_t end = address + 1;
  if (end == size || deciders[end] != row) return end;
  while (size - end >= 16 && all_of_row(deciders + end, row)) end += 16;
  while (end < size && deciders[end] == row) ++end;
  return end;
}

// What an assignment of `v` to `field` that cannot fit it is told as.
std::string unfit(const Symbol& field, std::int64_t v) {
  return "'" + field.name + "' = " + std::to_string(v) + " does not fit (" +
         lines_range(field.width()) + ")";
}

class WordWriter {
 public:
  WordWriter(const LanguageTable& table, Evaluator& evaluator, const WordReports& reports)
      : t_(table), evaluator_(evaluator), reports_(reports), idle_(idle_word()) {}

  void write(std::span<const std::int32_t> decided, AddressArray<std::uint32_t>& words) {
    // Each word is written once, as its run is made: no pass to zero them first.
    words.clear();
    words.reserve(decided.size());
    // A row whose words do not depend on the address is worked out once: kUnknown until
    // then, kVaries when they do. Whether they do is asked only once a row has a second
    // address (kOnce and its word until then), as most rows of expressions have one.
    constexpr std::uint64_t kUnknown = ~std::uint64_t{0}, kVaries = kUnknown - 1,
                            kOnce = std::uint64_t{1} << 32;
    std::vector<std::uint64_t> fixed(t_.rows.size() + 1, kUnknown);
    // Addresses come in runs of one deciding row (a range's block, a default stretch): a
    // run of a row whose word does not vary is filled at once.
    const std::int32_t* const deciders = decided.data();
    const std::uint32_t size = static_cast<std::uint32_t>(decided.size());
    const bool& out_of_budget = reports_.out_of_budget;
    for (std::uint32_t address = 0; address < size && !out_of_budget;) {
      const std::int32_t row = deciders[address];
      const std::uint32_t end = run_end(deciders, address, size);
      const std::span<const Assignment> assignments =
          row == kDefaultDecider ? std::span<const Assignment>(t_.default_word)
                                 : t_.assignments_of(t_.rows[static_cast<std::size_t>(row)]);
      std::uint64_t& known = fixed[static_cast<std::size_t>(row + 1)];
      if (known >= kOnce && known < kVaries)
        known = varies(assignments) ? kVaries : static_cast<std::uint32_t>(known);
      for (; address < end && known >= kVaries; ++address) {
        const std::size_t errors = t_.diagnostics.size();
        const std::uint32_t w = word(assignments, address);
        words.push_back(w);
        if (known == kUnknown)
          known = t_.diagnostics.size() != errors ? kVaries
                  : address + 1 == end            ? kOnce | w
                  : varies(assignments)           ? kVaries
                                                  : w;
        if (out_of_budget) break;
      }
      if (known < kOnce && !out_of_budget)
        words.insert(words.end(), end - words.size(), static_cast<std::uint32_t>(known));
      address = end;
    }
    words.resize(size);  // the rest of a table whose working out was cut short
    if (out_of_budget) return;
    // A row that decides no address (its conditions match none, or later rows take them
    // all) still must not assign a field a number that cannot fit it: the mistake is in
    // the row, wherever it applies.
    for (std::size_t k = 0; k < fixed.size() && !out_of_budget; ++k)
      if (fixed[k] == kUnknown)
        check_fixed(k == 0 ? std::span<const Assignment>(t_.default_word)
                           : t_.assignments_of(t_.rows[k - 1]));
  }

 private:
  const LanguageTable& t_;
  Evaluator& evaluator_;
  const WordReports& reports_;
  std::uint32_t idle_;

  // The word of no assignment: an active-low field's lines 1, the rest 0.
  std::uint32_t idle_word() const {
    std::uint32_t idle = 0;
    for (const Symbol& field : t_.symbols)
      if (field.kind == SymbolKind::kOutField && field.active_low)
        idle |= static_cast<std::uint32_t>((std::uint64_t{1} << field.width()) - 1) << field.low;
    return idle;
  }

  // The assignments that do not depend on the address, each worked out once and held to
  // its field (one that fails to work out is told where it applies, as ever).
  void check_fixed(std::span<const Assignment> assignments) {
    for (const Assignment& assignment : assignments) {
      // Most are numbers, read as they are; the rest worked out once.
      const Node& node = t_.nodes[static_cast<std::size_t>(assignment.expression)];
      std::optional<std::int64_t> v;
      if (node.kind == NodeKind::kNumber) {
        v = node.value();
      } else if (!evaluator_.depends_on_address(assignment.expression)) {
        evaluator_.at(std::nullopt);
        v = evaluator_.value(assignment.expression);
      }
      const Symbol& field = t_.symbols[static_cast<std::size_t>(assignment.symbol)];
      const std::int64_t mask = (std::int64_t{1} << field.width()) - 1;
      if (v && (*v < 0 || *v > mask))
        reports_.error_once(assignment.place, unfit(field, *v));
    }
  }

  bool varies(std::span<const Assignment> assignments) {
    for (const Assignment& assignment : assignments)
      if (evaluator_.depends_on_address(assignment.expression)) return true;
    return false;
  }

  // The word of `assignments` at `address`: each out field's value on its lines (an
  // active-low field's lines inverted), fields not assigned 0.
  std::uint32_t word(std::span<const Assignment> assignments, std::uint32_t address) {
    std::uint32_t word = idle_;
    evaluator_.at(address);
    for (const Assignment& assignment : assignments) {
      const Symbol& field = t_.symbols[static_cast<std::size_t>(assignment.symbol)];
      const std::optional<std::int64_t> v = evaluator_.value(assignment.expression);
      if (!v) {
        reports_.evaluation_failed(address);
        if (reports_.out_of_budget) return 0;
        continue;
      }
      const std::int64_t mask = (std::int64_t{1} << field.width()) - 1;
      if (*v < 0 || *v > mask) {
        reports_.error_once(assignment.place, unfit(field, *v) + " at address " +
                                                  hex_address(address, t_.address_lines) +
                                                  " (" + fields_at(t_, address) + ")");
        continue;
      }
      const std::uint32_t lines = static_cast<std::uint32_t>(field.active_low ? ~*v & mask : *v);
      word = (word & ~(static_cast<std::uint32_t>(mask) << field.low)) | lines << field.low;
    }
    return word;
  }
};

}  // namespace

void write_words(const LanguageTable& table, std::span<const std::int32_t> deciders,
                 Evaluator& evaluator, const WordReports& reports,
                 AddressArray<std::uint32_t>& words) {
  WordWriter(table, evaluator, reports).write(deciders, words);
}

std::string lines_range(std::int64_t width) {
  return std::to_string(width) + (width == 1 ? " line" : " lines") + ": 0 to " +
         std::to_string((std::int64_t{1} << width) - 1);
}

}  // namespace stf
