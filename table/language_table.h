// A table in the language (`stf 2` on its first line) as the parser leaves it: the files
// it was read from, its fields, constants and lists, its rows with their conditions and
// assignments, and the expressions they use, each kind kept in one pool of the table so
// that a row refers to its parts by number and costs no allocation of its own (the pools'
// room from one arena, pool_arena). The image is made from this (language_image).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/pool_arena.h"

namespace stf {

/// Most address lines a language table may declare (A0 to A19).
inline constexpr int kLanguageAddressLines = 20;
/// Most data lines of a word (D0 to D31).
inline constexpr int kLanguageDataLines = 32;
/// Deepest chain of included files.
inline constexpr int kMaxIncludeDepth = 16;

/// A place in one of the table's files, in eight bytes, as every node, value, condition,
/// row and assignment keeps one: a file of kMaxLanguageBytes may be one line or that many
/// lines, so its line and its column take 23 bits each at most; 26 are kept for each. Its
/// alignment is 4, so that a node of 20 bytes is not padded to 24.
struct [[gnu::packed, gnu::aligned(4)]] Place {
  std::int64_t source : 12 = 0;  ///< index into LanguageTable::sources
  std::int64_t line : 26 = 0;    ///< 1-based line of that file
  std::int64_t column : 26 = 0;  ///< 1-based column; 0 for the line as a whole
};

/// Diagnostics a table keeps, the first in reading order (with their notes): past them
/// errors are only counted, so that a table of nothing but errors stays in bounded memory.
/// Far more than any command shows.
inline constexpr std::size_t kKeptDiagnostics = 4096;

/// Bytes a table and its included files may hold together.
inline constexpr std::size_t kMaxLanguageBytes = std::size_t{4} << 20;
/// Bytes of a file of steps alone (`stf sim`, a plain table's tests).
inline constexpr std::size_t kMaxStepsBytes = std::size_t{512} << 10;

/// Most entries of each kind a table holds, its included files counted in: with the bytes,
/// what keeps the memory of reading any table bounded (a few bytes of text can make an
/// entry of tens of bytes). Each is well past a table of 100,000 rows of ranges, and the
/// rows hold a listing of every address of a memory of 17 lines (131,072).
struct EntryBounds {
  static constexpr std::size_t kRows = 140'000;        ///< rows
  static constexpr std::size_t kConditions = 280'000;  ///< conditions of rows and `unused`
  static constexpr std::size_t kValues = 280'000;      ///< values of field conditions
  static constexpr std::size_t kNodes = 280'000;       ///< expression nodes (a list's elements;
                                                       ///< an assignment has one of its own)
  static constexpr std::size_t kNames = 10'000;        ///< fields, constants and lists
  static constexpr std::size_t kFiles = 1'000;         ///< the table and its included files
  static constexpr std::size_t kSteps = 20'000;        ///< steps and resets of its tests
};
static_assert(EntryBounds::kRows >= std::size_t{1} << 17 &&
                  EntryBounds::kConditions >= 2 * EntryBounds::kRows &&
                  EntryBounds::kValues >= 2 * EntryBounds::kRows,
              "a listing of a 17-line memory, two conditions a row, is a table");

// A Place holds every place of the table's text, of its files and of a few files of steps
// beside them (the last line of a file may be one past its line ends, a column one past
// its bytes).
static_assert(EntryBounds::kFiles + 16 < std::size_t{1} << 11);
static_assert(kMaxLanguageBytes + 2 < std::size_t{1} << 25);

/// A file's bytes as a table keeps them: in huge pages once large, as a large table's
/// text cost a fault every 4 KiB as it was read.
using SourceText = std::basic_string<char, std::char_traits<char>, TextAllocator<char>>;

/// One file the table was read from: the table itself (0) or an included one.
struct Source {
  std::string name;                   ///< as messages name it
  std::string path;                   ///< as opened
  SourceText text;                    ///< its bytes
  std::vector<std::uint32_t> starts;  ///< where each line starts in `text`
  int parent = -1;                    ///< the including file, or -1 for the table
  std::int64_t parent_line = 0;       ///< the line of the include in that file

  /// Line `line` (1-based) without its line end or a CR before it; empty past the end.
  [[nodiscard]] std::string_view line_text(std::int64_t line) const;
};

/// One problem found in the table.
struct LanguageDiagnostic {
  Place place;          ///< where
  std::string message;  ///< what is wrong, and what was expected
  bool note = false;    ///< a note on the error before it
};

/// What an expression node is.
enum class NodeKind : std::uint8_t {
  kNumber,    ///< value()
  kName,      ///< the symbol symbol(): a constant or an in field's value at the address
  kIndex,     ///< the list symbol() at index `a`
  kUnary,     ///< `op` applied to `a`
  kBinary,    ///< `a` `op` `b`
  kTernary,   ///< `a` ? `b` : the node just before this one
  kFunction,  ///< `op` (a function) of `a` and, for min and max, `b`
};

/// An operator or a function of an expression.
enum class Op : std::uint8_t {
  kNone,
  kOr, kAnd, kBitOr, kBitXor, kBitAnd, kEqual, kNotEqual, kLess, kLessEqual, kGreater,
  kGreaterEqual, kShiftLeft, kShiftRight, kPlus, kMinus, kTimes, kDivide, kRemainder,
  kNegate, kComplement, kNot, kUnaryPlus,
  kAbs, kMin, kMax, kMsb, kPopcount,
};

/// One node of an expression: 20 bytes, as a table of many expressions keeps one per
/// operator, name and number. A node comes after its operands in the pool, so that a
/// ternary's third operand needs no number: it is the node just before it.
struct Node {
  Place place;                        ///< its operator's, name's or number's place
  NodeKind kind = NodeKind::kNumber;  ///< what it is
  Op op = Op::kNone;                  ///< the operator or function
  std::uint16_t depth = 1;            ///< its depth, constants' expressions counted in
  std::int32_t a = -1, b = -1;        ///< operands, as node numbers (a number: its bits)

  /// A number's value.
  [[nodiscard]] std::int64_t value() const {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(b))
                                         << 32 |
                                     static_cast<std::uint32_t>(a));
  }
  /// Makes it the number `v`.
  void set_value(std::int64_t v) {
    kind = NodeKind::kNumber;
    a = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
    b = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) >> 32));
  }
  /// A name's or a list's symbol.
  [[nodiscard]] int symbol() const { return b; }
};

/// A node of the number `value` at `place`.
[[nodiscard]] inline Node number_node(std::int64_t value, Place place) {
  Node node;
  node.place = place;
  node.set_value(value);
  return node;
}

/// What a name stands for.
enum class SymbolKind { kInField, kOutField, kConstant, kList };

/// One declared name.
struct Symbol {
  std::string name;                         ///< as declared
  SymbolKind kind = SymbolKind::kConstant;  ///< what it is
  Place place;                              ///< where it is declared
  int high = 0, low = 0;                    ///< a field's lines, high first
  bool active_low = false;                  ///< an out field declared with '!'
  int expression = -1;                      ///< a constant's value
  std::vector<int> elements;                ///< a list's elements

  /// A field's width in lines.
  [[nodiscard]] int width() const { return high - low + 1; }
};

/// One value a field condition allows: 40 bytes.
/// A bound written as a number is kept here, not as an expression node: a row of ranges
/// would otherwise cost a node per bound.
struct ValueSpec {
  std::uint64_t care = 0;  ///< kPattern: its bits that are not X; else a number `low` is
  std::uint64_t ones = 0;  ///< kPattern: its ones; else a number `high` is
  int low = -1;            ///< kValue: the value; kRange: the low bound (expressions; -1: care)
  int high = -1;           ///< kRange: the high bound (-1: ones)
  Place place;             ///< where it is written
  std::int32_t high_column = 0;  ///< kRange: the high bound's column, on the same line
  std::int16_t digits = 0;       ///< kPattern: its digit count
  enum class Kind : std::uint8_t { kValue, kPattern, kRange } kind = Kind::kValue;  ///< what it is
};

/// One condition of a row or of `unused`: 24 bytes.
struct Condition {
  int symbol = -1;         ///< kField: the in field
  int first_value = 0;     ///< kField: any of its values, LanguageTable::values from here
  int value_count = 0;     ///< how many (none where `bit` says it)
  Place place;             ///< where it is written
  std::int16_t line = -1;  ///< kLine: the address line (below kLanguageAddressLines)
  enum class Kind : std::uint8_t { kField, kLine, kAll } kind = Kind::kAll;  ///< what it tests
  /// A line's `A<k>=0|1`, a one-line field's `NAME` and `!NAME`: the one value (0 or 1),
  /// kept here, so that a row of many of them costs no value each; else -1.
  std::int8_t bit = -1;
};

/// One assignment of a row or of `default`: 16 bytes.
struct Assignment {
  int symbol = -1;      ///< the out field
  int expression = -1;  ///< its value
  Place place;          ///< where it is written
};

/// Conditions that hold together, with an optional guard.
/// Conditions that hold together, with an optional guard. They are kept, as every row's
/// and `unused`'s, in one pool of the table (a vector a row cost an allocation each and
/// most of a row's memory).
struct Conditions {
  int first = 0;   ///< every one must hold: LanguageTable::conditions from here
  int count = 0;   ///< how many
  int guard = -1;  ///< `if` expression, or -1
  Place place;     ///< where the first one is written
};

/// One row: where its conditions hold, the address takes its assignments. 36 bytes.
struct Row {
  Conditions conditions;     ///< where it applies
  int first_assignment = 0;  ///< what it sets: LanguageTable::assignments from here
  int assignment_count = 0;  ///< how many
  Place place;               ///< its first token
};

// What an entry of each pool costs: the memory of reading a long table.
static_assert(sizeof(Place) == 8 && sizeof(Node) == 20 && sizeof(ValueSpec) == 40 &&
              sizeof(Condition) == 24 && sizeof(Assignment) == 16 && sizeof(Row) == 36);

/// One field a test step sets (an in field) or checks (an out field): `field=EXPR`, or
/// `NAME` (1) and `!NAME` (0) for a one-line field.
struct StepField {
  int symbol = -1;      ///< the field
  int expression = -1;  ///< its value
  Place place;          ///< where it is written
};

/// One item of a test: a step, a reset, or a block of items run again and again.
struct TestItem {
  enum class Kind { kStep, kReset, kRepeat, kFor } kind = Kind::kStep;  ///< what it is
  std::vector<StepField> sets;    ///< kStep, kReset: the in fields given values
  std::vector<StepField> checks;  ///< kStep: the out fields checked
  int count = -1;                 ///< kRepeat: how many times; kFor: the low bound
  int last = -1;                  ///< kFor: the high bound
  int variable = -1;              ///< kFor: the loop's name, a constant each pass sets
  std::vector<TestItem> body;     ///< kRepeat, kFor: the items repeated
  Place place;                    ///< its first token
};

/// One test: `test "NAME"`, its items, `end`.
struct TableTest {
  std::string name;             ///< as written between the quotes
  std::vector<TestItem> items;  ///< in order
  Place place;                  ///< its `test` keyword
};

/// How a word wider than a byte is stored (`layout`).
enum class LayoutKind {
  kNone,   ///< no layout: a word of one byte
  kChips,  ///< one image per chip, each holding a slice of every word
  kLanes,  ///< one image, address lines choosing which slice an address holds
  kWords,  ///< one image of every word's bytes, one after the other
};

/// The order of a word's bytes in a words layout.
enum class ByteOrder { kBig, kLittle };

/// Eight data lines of the word, D<low+7> to D<low>: what a chip, a lane or a byte holds.
struct Slice {
  std::string name;  ///< a chip's name (empty for a lane or a byte)
  int low = 0;       ///< its lowest data line
  Place place;       ///< where it is written
};

/// The table's layout.
struct Layout {
  LayoutKind kind = LayoutKind::kNone;  ///< which
  std::vector<Slice> slices;          ///< chips and lanes as written; words: in memory order
  int lane_high = -1, lane_low = -1;  ///< lanes: the address lines that choose the slice
  ByteOrder order = ByteOrder::kBig;  ///< words: the order of a word's bytes
  Place place;                        ///< the `layout` keyword
};

/// A whole table in the language.
struct LanguageTable {
  std::vector<Source> sources;                  ///< the table, then each included file
  std::vector<std::string> titles;              ///< at most two
  std::vector<Symbol> symbols;                  ///< fields, constants, lists
  Pool<Node> nodes;                             ///< every expression's nodes
  Pool<Row> rows;                               ///< in order, includes in place
  Pool<Condition> conditions;                   ///< every row's and unused's conditions
  Pool<ValueSpec> values;                       ///< every field condition's values
  Pool<Assignment> assignments;                 ///< every row's assignments
  Pool<Assignment> default_word;                ///< `default` assignments
  std::vector<Conditions> unused;               ///< `unused` conditions
  int clock_in = -1, clock_out = -1;            ///< `clock` fields, or -1
  int address_lines = 1;                        ///< N
  int data_lines = 0;                           ///< the highest data line declared + 1
  Layout layout;                                ///< how a wide word is stored
  std::vector<LanguageDiagnostic> diagnostics;  ///< the first problems, in the order found
  std::int64_t errors = 0;                      ///< errors found, kept or not
  std::int64_t errors_not_kept = 0;             ///< errors past kKeptDiagnostics, counted
  std::vector<TableTest> tests;                 ///< `test` blocks, in order

  /// The conditions that must hold together.
  [[nodiscard]] std::span<const Condition> all_of(const Conditions& c) const {
    return {conditions.data() + c.first, static_cast<std::size_t>(c.count)};
  }
  /// The values a condition allows.
  [[nodiscard]] std::span<const ValueSpec> values_of(const Condition& c) const {
    return {values.data() + c.first_value, static_cast<std::size_t>(c.value_count)};
  }
  /// The address lines a condition tests: the lowest and how many (a line alone: 1).
  [[nodiscard]] std::pair<int, int> lines_of(const Condition& c) const {
    if (c.kind != Condition::Kind::kField) return {c.line, 1};
    const Symbol& field = symbols[static_cast<std::size_t>(c.symbol)];
    return {field.low, field.width()};
  }
  /// What a row sets.
  [[nodiscard]] std::span<const Assignment> assignments_of(const Row& row) const {
    return {assignments.data() + row.first_assignment,
            static_cast<std::size_t>(row.assignment_count)};
  }
};

/// The word width W: the data lines declared, rounded up to whole bytes (at least 8).
[[nodiscard]] inline int word_width(const LanguageTable& table) {
  return table.data_lines <= 8 ? 8 : (table.data_lines + 7) / 8 * 8;
}

/// Splits `text` into the source's lines (LF ends a line, a CR before it is dropped).
void set_source_text(Source& source, SourceText text);
/// The same for text held elsewhere, copied.
void set_source_text(Source& source, std::string_view text);

/// Adds an error at `place`.
void language_error(LanguageTable& table, Place place, std::string message);

/// Adds a note at `place` on the error before it.
void language_note(LanguageTable& table, Place place, std::string message);

/// Puts the diagnostics in the order of the table (as it is read, includes in place),
/// each note after its error: they are found in two passes, reading and working out.
/// At most kKeptDiagnostics stay, the first; the errors of the others are counted.
void order_diagnostics(LanguageTable& table);

/// The symbol named `name`, or -1.
[[nodiscard]] int find_symbol(const LanguageTable& table, const std::string& name);

/// Whether a file's first line marks it as a table in the language: `stf 2`, then
/// nothing but blanks and a CR.
[[nodiscard]] bool is_language_line(const std::string& first_line);

}  // namespace stf
