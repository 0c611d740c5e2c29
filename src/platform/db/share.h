#pragma once
// Where a database file lives, and whether its locks reach other computers.
//
// Two programs keep out of each other's way only through file locks. Some
// ways of sharing a folder keep a lock on the computer that took it: a FUSE
// network file system (sshfs and the like), an NFS mount with nolock or
// local_lock, an SMB mount with nobrl. Two desks writing one file there
// damage it, so nothing is written to a database file on such a file system
// unless the laboratory says it uses the file from one desk only.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tv::db {

// One line of /proc/self/mountinfo.
struct MountEntry {
  unsigned major = 0, minor = 0;
  std::string mountPoint;
  std::string fsType;   // "ext4", "nfs4", "cifs", "fuse.sshfs", ...
  std::string source;   // "/dev/sda1", "server:/export", "//server/share", "user@host:/dir"
  std::string options;  // the mount's and the file system's options, comma separated
};
std::optional<MountEntry> ParseMountInfoLine(std::string_view line);

enum class ShareKind { LocalDisk, Nfs, Smb, FuseNetwork };

struct Placement {
  ShareKind kind = ShareKind::LocalDisk;
  bool locksShared = true;  // do other computers see the locks taken here?
  std::string why;          // when they do not: the file system and the option, in words
  MountEntry mount;
};
Placement ClassifyMount(const MountEntry& m);

// The placement of `path` (or of its folder when the file does not exist yet),
// found with statfs and /proc/self/mountinfo.
Placement PlacementOf(const std::string& path);
// The placement on a file system of the statfs type `statfsType` whose mount
// table line is `mount`. An NFS, SMB or FUSE file system whose line could not
// be read (nullopt) counts as one whose locks stay on this computer.
Placement PlacementFor(long statfsType, const std::optional<MountEntry>& mount);

// A laboratory that uses its files from one desk only may write on any file
// system. `allowed` is asked at each check; `how` tells the user how to say so.
struct SingleDeskRule {
  std::function<bool()> allowed;
  std::function<std::string()> how;
};
// Replaces the rule (the default reads TORVAN_SINGLE_DESK=1 from the environment).
void SetSingleDeskRule(SingleDeskRule rule);

// Why nothing may be written to the database file `path` where it lives, and
// what to do, as one message; empty when it may.
std::string UnsafeShareProblem(const std::string& path);
// Throws DbError with that message.
void RequireSafeShare(const std::string& path);

}  // namespace tv::db
