// The wide road through a run of whole, well-formed lines: each line checked and cut
// with one 32-byte compare against a template of its columns, where the processor has
// AVX2 (asked at run time; the program itself assumes no more than SSE2).
#pragma once

#include <cstddef>
#include <cstdint>

namespace stf::state_line_detail {

/// Whether this processor can take the wide road.
[[nodiscard]] bool has_wide_road();

/// Cuts lines of exactly N+9 columns ending in LF (or CR LF: `crlf`) from `at` into
/// `packed`, at most `room`, while at least 32 bytes are left before `end`; stops at the
/// first line it does not take and returns how many it took. It takes a line only where
/// the per-line road would, but turns away a few that road takes (a byte from 0x08 to
/// 0x0F in the column after the conditions), which that road then judges.
[[nodiscard]] std::size_t cut_wide(const char* at, const char* end, int address_line_count,
                                   bool crlf, std::uint64_t* packed, std::size_t room);

/// As cut_wide, but only checks the lines and counts them.
[[nodiscard]] std::size_t count_wide(const char* at, const char* end, int address_line_count,
                                     bool crlf, std::size_t room);

}  // namespace stf::state_line_detail
