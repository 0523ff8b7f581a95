#include "stf/explain_command.h"
#include "stf/text_form.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "stf/address_set.h"
#include "stf/table_loader.h"
#include "table/bits.h"
#include "table/state_line.h"

namespace stf {
namespace {

class Explainer {
 public:
  explicit Explainer(const LoadedTable& table)
      : table_(table), n_(table.parameters.address_line_count), address_digits_((n_ + 3) / 4) {}

  // The texts of the lines wanted, in one read of the table.
  std::map<std::int64_t, std::string> texts(const std::vector<std::int64_t>& wanted) const {
    std::map<std::int64_t, std::string> found;
    for (std::int64_t k : wanted) found[k];
    if (wanted.empty()) return found;
    read_lines_again(table_, found.rbegin()->first, [&](const LineAgain& line) {
      if (const auto at = found.find(line.ordinal); at != found.end()) at->second = line.text;
    });
    return found;
  }

  std::int64_t decider(std::uint32_t address) const { return table_.image->deciders[address]; }

  std::string address(std::uint32_t address) const {
    const std::uint8_t value = table_.image->values[address];
    std::string text = "address " + std::to_string(address) + " = " +
                       hex(address, address_digits_) + " = " + bits_text(address, n_) + ": " +
                       hex(value, 2) + " = " + bits_text(value, 8) + "\n";
    const std::int64_t by = decider(address);
    if (by == kDefaultDecider) {
      return text + "  no line matches it: the default " +
             bits_text(table_.parameters.default_value, 8) + " (line 3)\n";
    }
    std::vector<std::int64_t> over;  // the earlier lines that match too, newest first
    for (std::int64_t k = by; k-- > 0;)
      if (table_.facts.patterns[static_cast<std::size_t>(k)].matches(address, n_))
        over.push_back(k);
    std::vector<std::int64_t> wanted = over;
    wanted.push_back(by);
    const std::map<std::int64_t, std::string> text_of = texts(wanted);
    text += "  decided by line " + std::to_string(file_line_of(by)) + ": " + text_of.at(by) + "\n";
    for (std::int64_t k : over)
      text += "  over line " + std::to_string(file_line_of(k)) + ": " + text_of.at(k) + "\n";
    return text + "  over the default " + bits_text(table_.parameters.default_value, 8) + "\n";
  }

  std::string line(std::int64_t ordinal) const {
    const Pattern pattern = table_.facts.patterns[static_cast<std::size_t>(ordinal)];
    const std::size_t size = static_cast<std::size_t>(table_.image->last_address) + 1;
    std::vector<bool> matched(size), decided(size);
    std::int64_t match_count = 0, decide_count = 0;
    std::vector<std::int64_t> later;  // the later lines that take some of its addresses
    for (std::uint32_t a = 0; a < size; ++a) {
      if (!pattern.matches(a, n_)) continue;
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
    std::string text = "line " + std::to_string(file_line_of(ordinal)) + ": " +
                       texts({ordinal}).at(ordinal) + "\n";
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
      text += "  line " + std::to_string(file_line_of(other)) + " takes " + std::to_string(count) +
              ": " + joined(cover(taken, n_), 8) + "\n";
    }
    return text;
  }

  std::string listing() const {
    std::string text;
    for (std::uint32_t a = 0; a <= static_cast<std::uint32_t>(table_.image->last_address); ++a) {
      const std::uint8_t value = table_.image->values[a];
      const std::int64_t by = decider(a);
      text += hex(a, address_digits_) + " " + bits_text(a, n_) + " " + hex(value, 2) + " " +
              bits_text(value, 8) + " " +
              (by == kDefaultDecider ? std::string("default")
                                     : "line " + std::to_string(file_line_of(by))) +
              "\n";
    }
    return text;
  }

 private:
  const LoadedTable& table_;
  const int n_;
  const int address_digits_;
};

}  // namespace

std::optional<std::uint32_t> parse_address(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) base = 16;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B')) base = 2;
  if (base != 10) text.remove_prefix(2);
  if (text.size() > 20) return std::nullopt;
  const std::optional<std::uint64_t> value = parse_digits(text, base);
  if (!value || *value > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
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
      if (options.line < kFirstStateLine || ordinal_of(options.line) >= table.state_lines) {
        print(stderr, "stf explain: line " + std::to_string(options.line) +
                          " is not a state table line of " + report.file + " (lines 4 to " +
                          std::to_string(file_line_of(table.state_lines - 1)) + ")\n");
        return ExitStatus::kTrouble;
      }
      print(stdout, explainer.line(ordinal_of(options.line)));
      return ExitStatus::kSuccess;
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
  for (std::size_t i = 0; i < addresses.size(); ++i)
    text += (i > 0 ? "\n" : "") + explainer.address(addresses[i]);
  print(stdout, text);
  return ExitStatus::kSuccess;
}

}  // namespace stf
