// Field cutting on any record: char_field pads and never invents, skip and every field
// stay within the record, and integer_field ignores the blanks and TABs it collects.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "fuzz/fuzz_check.h"

#include "recordio/fields.h"

namespace {

using namespace stf;

// The columns integer_field(width) collects from `column`: up to width, ending after a
// comma, never past the record.
std::string collected(std::string_view record, std::size_t column, std::size_t width) {
  std::string field;
  for (std::size_t taken = 0; taken < width && column < record.size(); ++taken) {
    char c = record[column++];
    field += c;
    if (c == ',') break;
  }
  return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first bytes choose the operations, the rest is the record.
  const std::size_t ops = 1 + data[0] % 8;
  if (size < 1 + ops) return 0;
  const std::string_view record(reinterpret_cast<const char*>(data) + 1 + ops, size - 1 - ops);
  Fields fields{record};
  for (std::size_t i = 0; i < ops; ++i) {
    const std::size_t width = data[1 + i] % 24;
    const std::size_t before = fields.column;
    switch (data[1 + i] / 24 % 3) {
      case 0: {
        char out[24];
        char_field(fields, out, width);
        for (std::size_t c = 0; c < width; ++c) {
          char want = before + c < record.size() ? record[before + c] : ' ';
          if (out[c] != want) fail("char_field column");
        }
        if (fields.column != std::min(record.size(), before + width)) fail("char_field cursor");
        break;
      }
      case 1:
        skip(fields, width);
        if (fields.column != std::min(record.size(), before + width)) fail("skip cursor");
        break;
      default: {
        const std::string field = collected(record, before, width);
        std::int32_t value = 12345;
        const Status status = integer_field(fields, width, value);
        if (status != kOk && status <= 0) fail("integer_field status");
        if (status != kOk && value != 0) fail("integer_field value after failure");
        if (status == kOk && fields.column != before + field.size()) fail("integer_field cursor");
        // The same field without its blanks and TABs reads the same.
        std::string compact;
        for (char c : field)
          if (c != ' ' && c != '\t') compact += c;
        Fields again{compact};
        std::int32_t compact_value = 54321;
        const Status compact_status = integer_field(again, compact.size(), compact_value);
        if ((compact_status == kOk) != (status == kOk)) fail("blanks changed the status");
        if (status == kOk && compact_value != value) fail("blanks changed the value");
        if (status != kOk) return 0;  // the read ends at an invalid field
        break;
      }
    }
    if (fields.column > record.size()) fail("cursor past the record");
  }
  return 0;
}
