#pragma once

#include <string>

// The one way the program replaces a file the user named (a scene file): the whole text is
// ready before the first byte is written, and a failed write leaves the file as it was.
//
// WriteToFile replaces the file at `path` with `contents` and one newline, keeping what the user
// had: its owner, group, mode, extended attributes (POSIX ACLs and security labels among them)
// and hard links.
// - Normally the text goes to a temporary file in the same folder, which is flushed to disk and
//   then renamed over the target, so a failure leaves any previous file untouched. The temporary
//   file is unnamed while it is written where the file system allows (a crash leaves nothing)
//   and gets a name (".NAME.saving-" and six characters) only for the rename; only the temporary
//   file this call made is ever removed.
// - The old file's owner, mode and attributes are read through one descriptor opened on it, so a
//   link put in its place while the save runs is never followed (refused when it is there before
//   the open, not looked at when it comes after). The new file is given only the
//   attributes it does not already hold with the same value (what the kernel or the folder's
//   default ACL gave it alike is left alone).
// - Where a rename would change the file (more than one hard link; an owner, group or extended
//   attribute that this process cannot give the new file) or cannot be done (a folder this
//   process may not write in), an existing regular file is overwritten in place; for an
//   attribute, one warning on Debug::Log names it and why. An old file larger than a scene file
//   may be (SafeFile::kMaxSceneSize) is refused, with its size, before anything is written.
//   The old text is read first and the
//   new length is reserved on the disk (posix_fallocate) before any byte of it changes, so that a
//   full disk or a quota fails the save with the old text whole; a write, cut or flush that fails
//   after that puts the old bytes back and flushes them. Only a crash of the system (or of this
//   process) during the write itself can leave the file partly new.
// - A new file gets the ordinary mode for the process's umask, which is never changed.
// An existing target that is not a regular file (nor a link to one) is refused and left as it
// is. Throws FileIOException naming the cause: "Cannot open file ", "Cannot create a temporary
// file in " (with the folder) or "Error occurred while writing to file ", the quoted path, ": "
// and the system's error text (for a write stopped by the process's file size limit, followed by
// " (the file size limit of this process is N bytes)"; for an in-place write whose old text could
// not be put back, also "; the old text could not be put back: " and that error's text).
void WriteToFile(const std::string& path, const std::string& contents);
