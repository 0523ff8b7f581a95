#include "table/language_image.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>

#include "table/address_deciders.h"
#include "table/bits.h"
#include "table/language_cover.h"
#include "table/language_eval.h"
#include "table/language_words.h"
#include "table/reported_places.h"
#include "table/straight_rows.h"

namespace stf {
namespace {

class ImageMaker {
 public:
  ImageMaker(LanguageTable& table, WordImage& image)
      : t_(table), image_(image), evaluator_(table, budget_), n_(table.address_lines) {}

  // The addresses where one row's conditions and guard hold.
  std::vector<bool> addresses_of(const Conditions& conditions) {
    const std::uint32_t all = (std::uint32_t{1} << n_) - 1;
    std::vector<bool> marked(std::size_t{all} + 1, false);
    for (const Cube& cube : cubes_of(conditions)) {
      const std::uint32_t free = all & ~cube.care;
      for (std::uint32_t s = free;; s = (s - 1) & free) {
        marked[cube.ones | s] = true;
        if (s == 0) break;
      }
    }
    return marked;
  }

  bool holds_at(const Conditions& conditions, std::uint32_t address) {
    Conditions unguarded = conditions;
    unguarded.guard = -1;
    bool inside = false;
    for (const Cube& cube : cubes_of(unguarded))
      inside = inside || (address & cube.care) == cube.ones;
    if (!inside || conditions.guard < 0) return inside;
    evaluator_.at(address);
    const std::optional<std::int64_t> holds = evaluator_.value(conditions.guard);
    return holds && *holds != 0;
  }

  bool make() {
    check_constants();
    image_.address_lines = n_;
    // Each row's patterns go to the method as they are made, numbered by their row;
    // `unused` comes last and gives its addresses back to the default.
    AddressDeciders deciding(n_, DecidingRoad::kFastest,
                             t_.rows.size() + t_.unused.size() + 1024);
    const auto decide = [&](const Conditions& conditions, std::int32_t number) {
      StraightRow& straight = straight_;
      if (!straight_row(t_, conditions, n_, budget_, straight))
        return deciding.add(cubes_of(conditions), number);
      switch (straight.shape) {
        case StraightRow::Shape::kRun:
          return deciding.add_run(straight.from, straight.to, number);
        case StraightRow::Shape::kBox:
          return deciding.add_box(straight.fixed, straight.box(), number);
        case StraightRow::Shape::kCube:
          return deciding.add(std::span<const Cube>(&straight.fixed, 1), number);
      }
    };
    for (std::size_t i = 0; i < t_.rows.size() && !out_of_budget_; ++i)
      decide(t_.rows[i].conditions, static_cast<std::int32_t>(i));
    for (std::size_t i = 0; i < t_.unused.size() && !out_of_budget_; ++i)
      decide(t_.unused[i], static_cast<std::int32_t>(kDefaultDecider));
    image_.deciders = deciding.finish();
    write_words(t_, image_.deciders, evaluator_,
                {[&](std::uint32_t address) { evaluation_failed(address); },
                 [&](Place place, std::string message) { error_once(place, std::move(message)); },
                 out_of_budget_},
                image_.words);
    return t_.errors == 0;
  }

 private:
  LanguageTable& t_;
  WordImage& image_;
  std::int64_t budget_ = kEvaluationBudget;
  Evaluator evaluator_;
  int n_;
  bool out_of_budget_ = false;
  ReportedPlaces reported_;

  // One error per place: an expression that fails at one address fails at many.
  void error_once(Place place, std::string message) {
    if (!reported_.first(t_, place)) return;
    language_error(t_, place, std::move(message));
  }
  void evaluation_failed(std::optional<std::uint32_t> address) {
    const EvaluationError& e = evaluator_.error();
    if (e.message.find("too long") != std::string::npos) {
      if (!out_of_budget_) language_error(t_, e.place, e.message);
      out_of_budget_ = true;
      return;
    }
    std::string message = e.message;
    if (address)
      message += " at address " + hex_address(*address, n_) + " (" + fields_at(t_, *address) + ")";
    error_once(e.place, message);
  }

  // Constants and list elements that do not depend on the address are worked out once,
  // used or not, so that a division by zero in one is found where it is written.
  void check_constants() {
    evaluator_.at(std::nullopt);
    for (const Symbol& symbol : t_.symbols) {
      std::vector<int> nodes = symbol.elements;
      if (symbol.kind == SymbolKind::kConstant) nodes.push_back(symbol.expression);
      for (int node : nodes) {
        if (out_of_budget_ || evaluator_.depends_on_address(node)) continue;
        if (!evaluator_.value(node)) evaluation_failed(std::nullopt);
      }
    }
  }

  // The values a condition allows, as patterns over the field's own bits.
  // Into `cubes`, whose room is kept from row to row.
  void field_cubes(const Condition& condition, int width, const std::string& name,
                   std::vector<Cube>& cubes) {
    const std::uint32_t all = (std::uint32_t{1} << width) - 1;
    std::vector<bool> member;
    cubes.clear();
    if (condition.bit >= 0) {
      cubes.push_back({1, static_cast<std::uint32_t>(condition.bit)});
      return;
    }
    // A bound written as a number is in the value itself. Into `v`: an optional handed
    // back costs a stall on every bound of every row.
    const auto bound = [&](int node, std::uint64_t number, std::int64_t& v) {
      if (node < 0) {
        v = static_cast<std::int64_t>(number);
        return true;
      }
      evaluator_.at(std::nullopt);
      const std::optional<std::int64_t> worked_out = evaluator_.value(node);
      if (!worked_out) evaluation_failed(std::nullopt);
      v = worked_out.value_or(0);
      return worked_out.has_value();
    };
    const auto fits = [&](std::int64_t v, Place place) {
      if (v >= 0 && v <= static_cast<std::int64_t>(all)) return true;
      error_once(place,
                 std::to_string(v) + " does not fit '" + name + "' (" + lines_range(width) + ")");
      return false;
    };
    const std::span<const ValueSpec> values = t_.values_of(condition);
    // A condition of one value gives its patterns straight; a set's are gathered first.
    std::vector<Cube>& these = values.size() == 1 ? cubes : these_;
    for (const ValueSpec& value : values) {
      these.clear();
      if (value.kind == ValueSpec::Kind::kPattern) {
        if (value.digits != width && condition.kind == Condition::Kind::kField) {
          error_once(value.place, "the pattern has " + std::to_string(value.digits) +
                                      " digits but '" + name + "' has " + std::to_string(width) +
                                      (width == 1 ? " line" : " lines"));
          continue;
        }
        these.push_back({static_cast<std::uint32_t>(value.care) & all,
                         static_cast<std::uint32_t>(value.ones) & all});
      } else if (value.kind == ValueSpec::Kind::kValue) {
        std::int64_t v = 0;
        if (!bound(value.low, value.care, v) || !fits(v, value.place)) continue;
        these.push_back({all, static_cast<std::uint32_t>(v)});
      } else {
        std::int64_t low = 0, high = 0;
        const bool low_known = bound(value.low, value.care, low);
        if (!bound(value.high, value.ones, high) || !low_known) continue;
        const Place high_place =
            value.high < 0 ? Place{value.place.source, value.place.line, value.high_column}
                           : t_.nodes[static_cast<std::size_t>(value.high)].place;
        if (!fits(low, value.place) || !fits(high, high_place)) continue;
        if (low > high) {
          error_once(value.place, "the range " + std::to_string(low) + ".." +
                                      std::to_string(high) +
                                      " is reversed (write the low bound first)");
          continue;
        }
        range_cover(static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high), width,
                    these);
      }
      if (values.size() == 1) return;
      if (member.empty()) member.assign(std::size_t{1} << width, false);
      for (const Cube& cube : these) {
        const std::uint32_t free = all & ~cube.care;
        for (std::uint32_t s = free;; s = (s - 1) & free) {
          member[cube.ones | s] = true;
          if (s == 0) break;
        }
      }
    }
    if (member.empty()) return;
    std::int64_t steps = 0;
    cubes = cover(member, width, steps);
    if (!evaluator_.spend(steps, condition.place)) evaluation_failed(std::nullopt);
  }
  std::vector<Cube> these_, field_, next_, product_;
  StraightRow straight_;  // its room kept from row to row

  // The patterns of a row's or `unused`'s conditions over the address lines.
  // Kept in the maker until the next call: each row's go to the image method at once.
  const std::vector<Cube>& cubes_of(const Conditions& conditions) {
    std::vector<Cube>& product = product_;
    product.assign(1, Cube{0, 0});
    const auto none = [&]() -> const std::vector<Cube>& {
      product.clear();
      return product;
    };
    for (const Condition& condition : t_.all_of(conditions)) {
      if (condition.kind == Condition::Kind::kAll) continue;
      int low = 0, width = 1;
      std::string line_name;
      const std::string* named = &line_name;
      if (condition.kind == Condition::Kind::kField) {
        const Symbol& field = t_.symbols[static_cast<std::size_t>(condition.symbol)];
        low = field.low;
        width = field.width();
        named = &field.name;
      } else {
        low = condition.line;
        line_name = "A" + std::to_string(low);
        const std::string& name = line_name;
        if (low >= n_) {
          error_once(condition.place,
                     name + " is above the table's address lines (N = " + std::to_string(n_) +
                         ": A0 to A" + std::to_string(n_ - 1) + ")");
          return none();  // a row with a wrong condition matches nothing
        }
        const Layout& layout = t_.layout;
        if (layout.kind == LayoutKind::kLanes && layout.lane_low <= low &&
            low <= layout.lane_high) {
          error_once(condition.place, name +
                                          " chooses the lane of the layout: a row gives the "
                                          "whole word, and each lane holds its slice");
          return none();
        }
        bool in_field = false;
        for (const Symbol& field : t_.symbols)
          if (field.kind == SymbolKind::kInField && field.low <= low && low <= field.high &&
              !in_field) {
            error_once(condition.place,
                       name + " is part of the field '" + field.name + "': name the field");
            in_field = true;
          }
        if (in_field) return none();
      }
      std::vector<Cube>& next = next_;
      next.clear();
      field_cubes(condition, width, *named, field_);
      intersect_cubes(product, field_, low, next);
      if (!evaluator_.spend(static_cast<std::int64_t>(next.size()), condition.place)) {
        evaluation_failed(std::nullopt);
        return none();
      }
      product.swap(next);
    }
    if (conditions.guard < 0 || t_.errors > 0) return product;
    // The guard at every address the conditions match; the addresses where it holds as
    // patterns.
    const std::uint32_t all = (std::uint32_t{1} << n_) - 1;
    std::vector<bool> member(std::size_t{1} << n_, false);
    for (const Cube& cube : product) {
      const std::uint32_t free = all & ~cube.care;
      // Lowest address first, so that a problem is told at the first address it meets.
      for (std::uint32_t s = 0;; s = (s - free) & free) {
        const std::uint32_t address = cube.ones | s;
        evaluator_.at(address);
        const std::optional<std::int64_t> holds = evaluator_.value(conditions.guard);
        if (!holds) {
          evaluation_failed(address);
          if (out_of_budget_) return none();
        }
        member[address] = holds && *holds != 0;
        if (s == free) break;
      }
    }
    // Covered inside the pattern the conditions' cubes share, so that a row of few
    // addresses costs few steps, not the whole space.
    Cube within{all, product.empty() ? 0 : product.front().ones};
    for (const Cube& cube : product)
      within.care &= cube.care & ~(cube.ones ^ within.ones);
    within.ones &= within.care;
    std::int64_t steps = 0;
    std::vector<Cube> cubes = cover(member, n_, within, steps);
    if (!evaluator_.spend(steps, conditions.place)) evaluation_failed(std::nullopt);
    product = std::move(cubes);
    return product;
  }
};

}  // namespace

std::vector<bool> addresses_where(LanguageTable& table, const Conditions& conditions) {
  WordImage unused_image;
  return ImageMaker(table, unused_image).addresses_of(conditions);
}

bool holds_at(LanguageTable& table, const Conditions& conditions, std::uint32_t address) {
  WordImage unused_image;
  return ImageMaker(table, unused_image).holds_at(conditions, address);
}

bool make_language_image(LanguageTable& table, WordImage& image) {
  const bool made = ImageMaker(table, image).make();
  order_diagnostics(table);
  return made;
}

}  // namespace stf
