// Declarations that the library behind our image writers compiles in but whose headers
// the Debian package leaves out: the Motorola S-record writer and the program name used
// in its comments. Declared here exactly as the library defines them.
#pragma once

#include <string>

#include <srecord/output.h>

namespace srecord {

/// The S-record writer (S0 header, S1/S2/S3 data, S5 count, S9/S8/S7 end).
class output_file_motorola {
 public:
  /// A writer of the named file.
  static output::pointer create(const std::string& file_name);
};

/// Sets the program name the writers put in their comments.
void progname_set(char* name);

}  // namespace srecord
