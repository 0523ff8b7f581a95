/*
 * Turns addresses, patterns and data words into text by a table's fields. The walks share one
 * scheme: start at the highest line, ask field_at for the field holding it, write that field whole
 * and go on below its low line, or treat a line in no field alone. Addresses and textual patterns
 * are both reduced to a pair of masks, care and ones, for one pattern_text to write. Active-low
 * fields are inverted only where a word's values are written, not where single lines are named or
 * words compared.
 */
#include "stf/field_text.h"

#include "stf/address_set.h"

namespace stf {
namespace {

std::uint64_t field_mask(const Symbol& field) {
  return ((std::uint64_t{1} << field.width()) - 1) << field.low;
}

// The field of `kind` that holds line `line`, or null.
const Symbol* field_at(const LanguageTable& table, SymbolKind kind, int line) {
  // The pointer leads into table.symbols, so it holds only as long as the table is alive and
  // unchanged.
  for (const Symbol& symbol : table.symbols)
    if (symbol.kind == kind && symbol.low <= line && line <= symbol.high) return &symbol;
  return nullptr;
}

// A field's value as its lines hold it.
std::uint64_t lines_of(const Symbol& field, std::uint64_t word) {
  return (word & field_mask(field)) >> field.low;
}

// A field's own value: an active-low field's lines inverted.
std::uint64_t value_of(const Symbol& field, std::uint64_t word) {
  const std::uint64_t lines = lines_of(field, word);
  // The inversion also sets every bit above the field, so it is masked again: two lines holding
  // 0b01 give the value 0b10, which is 2.
  return field.active_low ? ~lines & (field_mask(field) >> field.low) : lines;
}

void append(std::string& text, const std::string& item) {
  if (!text.empty()) text += ' ';
  text += item;
}

}  // namespace

std::uint64_t image_word(const ImageTable& image, std::uint32_t address) {
  return image.values[address];
}

std::string address_text(const LanguageTable& table, std::uint32_t address) {
  // Shifting a 32-bit one by 32 is undefined, so a full set of address lines is handled apart.
  // With all lines cared for, each field comes out as a plain decimal value.
  const std::uint32_t all =
      table.address_lines >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << table.address_lines) - 1;
  return pattern_text(table, all, address & all);
}

std::string pattern_text(const LanguageTable& table, std::uint32_t care, std::uint32_t ones) {
  std::string text;
  for (int line = table.address_lines - 1; line >= 0;) {
    const Symbol* field = field_at(table, SymbolKind::kInField, line);
    if (field == nullptr) {
      if ((care >> line) & 1)
        append(text, "A" + std::to_string(line) + "=" + std::to_string((ones >> line) & 1));
      --line;
      continue;
    }
    // Care and ones are moved down to the field's own bit 0. For a three-line field with fixed
    // 0b101 and value 0b001, the middle bit is free and the text becomes 0b0X1.
    const std::uint64_t mask = field_mask(*field) >> field->low;
    const std::uint64_t fixed = (care >> field->low) & mask;
    const std::uint64_t value = (ones >> field->low) & mask;
    if (fixed == mask) {
      append(text, field->name + "=" + std::to_string(value));
    } else if (fixed != 0) {
      std::string digits = "0b";
      for (int bit = field->width() - 1; bit >= 0; --bit)
        digits += (fixed >> bit) & 1 ? ((value >> bit) & 1 ? '1' : '0') : 'X';
      append(text, field->name + "=" + digits);
    }
    // Skips the field's other lines, so that it is written once.
    line = field->low - 1;
  }
  return text.empty() ? "*" : text;
}

std::string pattern_text(const LanguageTable& table, std::string_view pattern) {
  std::uint32_t care = 0, ones = 0;
  for (char c : pattern) {
    // Each character shifts the earlier ones up, leaving the last as A0: "01X1" gives care 0b1101
    // and ones 0b0101. An X is 0 in both.
    care = care << 1 | (c != 'X' ? 1u : 0u);
    ones = ones << 1 | (c == '1' ? 1u : 0u);
  }
  return pattern_text(table, care, ones);
}

std::string patterns_text(const LanguageTable& table, const std::vector<std::string>& patterns,
                          std::size_t shown) {
  std::vector<std::string> texts;
  for (const std::string& pattern : patterns) texts.push_back(pattern_text(table, pattern));
  return joined(texts, shown);
}

std::string word_text(const LanguageTable& table, std::uint64_t word) {
  std::string text;
  for (int line = kLanguageDataLines - 1; line >= 0;) {
    const Symbol* field = field_at(table, SymbolKind::kOutField, line);
    if (field == nullptr) {
      if ((word >> line) & 1) append(text, "D" + std::to_string(line));
      --line;
      continue;
    }
    const std::uint64_t value = value_of(*field, word);
    // A wide field is written even when it is 0, so "-" can come only from a word whose wide
    // fields are none.
    if (field->width() > 1)
      append(text, field->name + "=" + std::to_string(value));
    else if (value == 1)
      append(text, field->name);
    line = field->low - 1;
  }
  return text.empty() ? "-" : text;
}

std::vector<std::string> differing_fields(const LanguageTable& table, std::uint64_t a,
                                          std::uint64_t b) {
  std::vector<std::string> names;
  for (int line = kLanguageDataLines - 1; line >= 0;) {
    const Symbol* field = field_at(table, SymbolKind::kOutField, line);
    if (field == nullptr) {
      if (((a ^ b) >> line) & 1) names.push_back("D" + std::to_string(line));
      --line;
      continue;
    }
    // The raw lines are enough: inverting both sides of an active-low field would not change
    // whether they differ.
    if (lines_of(*field, a) != lines_of(*field, b)) names.push_back(field->name);
    line = field->low - 1;
  }
  return names;
}

std::string names_in_prose(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

std::string address_line_name(const LanguageTable& table, int line) {
  const Symbol* field = field_at(table, SymbolKind::kInField, line);
  if (field == nullptr) return "A" + std::to_string(line);
  if (field->width() == 1) return field->name;
  // The index counts from the field's low line: A5 in a field starting at A4 is [1].
  return field->name + "[" + std::to_string(line - field->low) + "]";
}

std::string data_line_name(const LanguageTable& table, int line) {
  const Symbol* field = field_at(table, SymbolKind::kOutField, line);
  if (field == nullptr) return "D" + std::to_string(line);
  // The mark is needed because this names the line itself, whose level is the opposite of the
  // field's value.
  const std::string name = (field->active_low ? "!" : "") + field->name;
  if (field->width() == 1) return name;
  return name + "[" + std::to_string(line - field->low) + "]";
}

}  // namespace stf
