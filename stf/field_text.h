// Addresses and words of a table in the language told by its fields, as the table's
// author writes them: an address as the conditions a row would write for it
// ("state=1 timer=1 car=0 walk=0"), a word as the assignments that make it
// ("next=2 main_green"), and the fields in which two words differ. Shared by explain,
// diff, check and graph, and by whatever else reports on such a table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/image_table.h"
#include "table/language_table.h"

namespace stf {

/// The word an image holds at `address`: the one place that reads its values for these texts.
[[nodiscard]] std::uint64_t image_word(const ImageTable& image, std::uint32_t address);

/// One address as its in fields, high lines first: every field `name=value` (decimal), a
/// line in no field `A<k>=0` or `A<k>=1`.
[[nodiscard]] std::string address_text(const LanguageTable& table, std::uint32_t address);

/// The addresses of a pattern (its bits that are not X in `care`, their values in `ones`,
/// bit k for A<k>) as a row's conditions: a field wholly fixed as `name=value`, one partly
/// fixed as `name=0b1X0`, one wholly X left out; "*" when nothing is fixed.
[[nodiscard]] std::string pattern_text(const LanguageTable& table, std::uint32_t care,
                                       std::uint32_t ones);

/// The same for a pattern written as text, high line first ("01X1", as address_set's
/// cover writes them).
[[nodiscard]] std::string pattern_text(const LanguageTable& table, std::string_view pattern);

/// Patterns as text (address_set's cover), each as a row's conditions, joined as
/// address_set's joined does: the first `shown`, then "and K more".
[[nodiscard]] std::string patterns_text(const LanguageTable& table,
                                        const std::vector<std::string>& patterns,
                                        std::size_t shown);

/// A word as its out fields, high lines first: a field of several lines `name=value`
/// always, a one-line field its name alone when it is 1 (an active-low field by its own
/// value, not its line's), a data line in no field `D<k>` when it is 1; "-" when nothing
/// is named.
[[nodiscard]] std::string word_text(const LanguageTable& table, std::uint64_t word);

/// The out fields (and data lines in no field) in which two words differ, high first.
[[nodiscard]] std::vector<std::string> differing_fields(const LanguageTable& table, std::uint64_t a,
                                                        std::uint64_t b);

/// Names in prose: "a", "a and b", "a, b and c".
[[nodiscard]] std::string names_in_prose(const std::vector<std::string>& names);

/// Address line k by its field: "car", "mode[1]" in a field of several lines, "A3" in none.
[[nodiscard]] std::string address_line_name(const LanguageTable& table, int line);

/// Data line k by its field: "main_green", "!stop_side" (active low: the line is 1 when
/// the field is 0), "seg[3]" in a field of several lines, "D2" in none.
[[nodiscard]] std::string data_line_name(const LanguageTable& table, int line);

}  // namespace stf
