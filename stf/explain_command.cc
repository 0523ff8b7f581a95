#include "stf/explain_command.h"
#include "stf/text_form.h"

#include <algorithm>
#include <cstdio>

#include "stf/address_set.h"
#include "stf/lines_again.h"
#include "stf/table_loader.h"

namespace stf {
namespace {

// Whether a line's masks (bit j for column j+1) match an address.
bool matches(std::uint32_t pattern, std::uint32_t address, int n) {
  const std::uint32_t care = pattern & 0xFFFF, ones = pattern >> 16;
  return (turned_round(address, n) & care) == ones;
}

class Explainer {
 public:
  explicit Explainer(const LoadedTable& table)
      : table_(table), n_(table.parameters.address_line_count), address_digits_((n_ + 3) / 4) {}

  std::int64_t decider(std::uint32_t address) const { return table_.image->deciders[address]; }

  Result<std::string> address(std::uint32_t address) const {
    const std::uint8_t value = table_.image->values[address];
    std::string text = "address " + std::to_string(address) + " = " +
                       hex(address, address_digits_) + " = " + address_text(address, n_) + ": " +
                       hex(value, 2) + " = " + bits_of(value) + "\n";
    const std::int64_t by = decider(address);
    if (by == kDefaultDecider) {
      return text + "  no line matches it: the default " +
             bits_of(table_.parameters.default_value) + " (line 3)\n";
    }
    std::vector<std::int64_t> over;  // the earlier lines that match too, newest first
    for (std::int64_t k = by; k-- > 0;)
      if (matches(table_.facts.patterns[static_cast<std::size_t>(k)], address, n_))
        over.push_back(k);
    std::vector<std::int64_t> wanted = over;
    wanted.push_back(by);
    const Result<KeptLines> kept = lines_again(table_, wanted);
    if (!kept.ok()) return kept.failure();
    text += "  decided by line " + std::to_string(by + 4) + ": " + kept->at(by).text + "\n";
    for (std::int64_t k : over)
      text += "  over line " + std::to_string(k + 4) + ": " + kept->at(k).text + "\n";
    return text + "  over the default " + bits_of(table_.parameters.default_value) + "\n";
  }

  Result<std::string> line(std::int64_t ordinal) const {
    const std::uint32_t pattern = table_.facts.patterns[static_cast<std::size_t>(ordinal)];
    const std::size_t size = static_cast<std::size_t>(table_.image->last_address) + 1;
    std::vector<bool> matched(size), decided(size);
    std::int64_t match_count = 0, decide_count = 0;
    std::vector<std::int64_t> later;  // the later lines that take some of its addresses
    for (std::uint32_t a = 0; a < size; ++a) {
      if (!matches(pattern, a, n_)) continue;
      matched[a] = true;
      ++match_count;
      if (decider(a) == ordinal) {
        decided[a] = true;
        ++decide_count;
      } else {
        later.push_back(decider(a));
      }
    }
    std::sort(later.begin(), later.end());
    later.erase(std::unique(later.begin(), later.end()), later.end());
    const Result<KeptLines> kept = lines_again(table_, {ordinal});
    if (!kept.ok()) return kept.failure();
    std::string text = "line " + std::to_string(ordinal + 4) + ": " + kept->at(ordinal).text + "\n";
    text += "  matches " + std::to_string(match_count) +
            (match_count == 1 ? " address: " : " addresses: ") + joined(cover(matched, n_), 8) +
            "\n";
    text += decide_count == 0 ? std::string("  decides none of them\n")
                              : "  decides " + std::to_string(decide_count) + ": " +
                                    joined(cover(decided, n_), 8) + "\n";
    for (std::int64_t other : later) {
      std::vector<bool> taken(size);
      std::int64_t count = 0;
      for (std::uint32_t a = 0; a < size; ++a) {
        if (matched[a] && decider(a) == other) {
          taken[a] = true;
          ++count;
        }
      }
      text += "  line " + std::to_string(other + 4) + " takes " + std::to_string(count) + ": " +
              joined(cover(taken, n_), 8) + "\n";
    }
    return text;
  }

  std::string listing() const {
    std::string text;
    for (std::uint32_t a = 0; a <= static_cast<std::uint32_t>(table_.image->last_address); ++a) {
      const std::uint8_t value = table_.image->values[a];
      const std::int64_t by = decider(a);
      text += hex(a, address_digits_) + " " + address_text(a, n_) + " " + hex(value, 2) + " " +
              bits_of(value) + " " +
              (by == kDefaultDecider ? std::string("default") : "line " + std::to_string(by + 4)) +
              "\n";
    }
    return text;
  }

 private:
  const LoadedTable& table_;
  const int n_;
  const int address_digits_;
};

// Prints the explanation, or why there is none.
ExitStatus shown(const Result<std::string>& explanation, const std::string& file) {
  if (!explanation.ok()) {
    print(stderr, "stf explain: " + file + ": " + explanation.failure().message + "\n");
    return explanation.failure().status;
  }
  print(stdout, *explanation);
  return ExitStatus::kSuccess;
}

}  // namespace

std::optional<std::uint32_t> parse_address(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) base = 16;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B')) base = 2;
  if (base != 10) text.remove_prefix(2);
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : 99;
    if (digit >= base) return std::nullopt;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

ExitStatus run_explain(const ExplainOptions& options) {
  LoadedTable table;
  Report report;
  report.file = shown_name(options.table);
  const LoadStatus status = load_for_command("explain", options.table, Keep::kEveryLine,
                                             "nothing to explain", table, report);
  if (status != LoadStatus::kSound) return exit_status_of(status);
  const Explainer explainer(table);
  const std::uint32_t last = static_cast<std::uint32_t>(table.image->last_address);
  switch (options.what) {
    case ExplainWhat::kListing:
      print(stdout, explainer.listing());
      return ExitStatus::kSuccess;
    case ExplainWhat::kLine:
      if (options.line < 4 || options.line - 4 >= table.state_lines) {
        print(stderr, "stf explain: line " + std::to_string(options.line) +
                          " is not a state table line of " + report.file + " (lines 4 to " +
                          std::to_string(table.state_lines + 3) + ")\n");
        return ExitStatus::kTrouble;
      }
      return shown(explainer.line(options.line - 4), report.file);
    case ExplainWhat::kAddresses:
      break;
  }
  std::vector<std::uint32_t> addresses;
  for (const std::string& text : options.addresses) {
    const std::optional<std::uint32_t> address = parse_address(text);
    if (!address || *address > last) {
      print(stderr, "stf explain: '" + text + "' is not an address of " + report.file + " (0 to " +
                        std::to_string(last) + "; decimal, 0x hex or 0b binary)\n");
      return ExitStatus::kTrouble;
    }
    addresses.push_back(*address);
  }
  std::string text;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const Result<std::string> one = explainer.address(addresses[i]);
    if (!one.ok()) return shown(one, report.file);
    text += (i > 0 ? "\n" : "") + *one;
  }
  return shown(text, report.file);
}

}  // namespace stf
