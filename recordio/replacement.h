// Replacing a file whole: the new version is written under a temporary name beside the
// file and renamed over it only once it is complete, so that a failure leaves the old
// file as it was and no other file behind.
#pragma once

#include <sys/stat.h>

#include <string>

namespace stf {

/// A new version of a file while it is being written.
struct Replacement {
  std::string target;     ///< the file replaced: where the name's symbolic links lead
  std::string temporary;  ///< the new version beside it; empty when there is none
};

/// The file that writing `path` changes: `path` itself, or the end of its chain of
/// symbolic links (which need not exist yet). A loop gives `path`.
[[nodiscard]] std::string link_target(const std::string& path);

/// Whether the old file `old` at `target` may be renamed over: in a sticky directory
/// (/tmp) only the owner of the file or of the directory may.
[[nodiscard]] bool may_rename_over(const std::string& target, const struct stat& old);

/// Creates the new version beside `replacement.target`, with the permission bits and,
/// where allowed, the owner of the old file `old`, or those of a new file when `old` is
/// null. The descriptor, or -1 with errno set and nothing created.
[[nodiscard]] int create_beside(Replacement& replacement, const struct stat* old);

/// Renames the new version over the target; when that fails it is removed. 0, or the
/// errno of the failure.
[[nodiscard]] int put_in_place(Replacement& replacement);

/// Removes the new version, if there is one; the target stays as it was.
void discard(Replacement& replacement);

}  // namespace stf
