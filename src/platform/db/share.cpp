/*
 * Decides whether other computers can see the locks taken on a database file, and refuses writing
 * where they can't. PlacementOf asks statfs for the kind of file system and, for network and FUSE
 * kinds, looks up the mount in the mount table. ParseMountInfoLine and ClassifyMount turn a table
 * line into a Placement, in which a reason in `why` means that the locks stay local.
 * UnsafeShareProblem makes a message of that reason unless the single-desk rule allows the write,
 * and RequireSafeShare throws it. That rule is the one piece of shared state and is guarded by a
 * mutex.
 */
#include "platform/db/share.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/db/db.h"

namespace tv::db {

namespace fs = std::filesystem;

namespace {

// statfs f_type values of the file systems that may keep locks to themselves.
constexpr long kNfsMagic = 0x6969;
constexpr long kSmbMagic = 0x517B;
constexpr long kCifsMagic = 0xFF534D42;
constexpr long kSmb2Magic = 0xFE534D42;
constexpr long kFuseMagic = 0x65735546;

// This is the table as the running process sees it, so it also fits a process with mounts of its
// own.
constexpr const char* kMountTable = "/proc/self/mountinfo";

// mountinfo writes blanks, tabs, newlines and backslashes as \ooo.
std::string unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto octal = [&](size_t k, char hi) { return s[k] >= '0' && s[k] <= hi; };
    // The first digit may be at most 3, which keeps the result within one byte: \377 is 3*64 + 7*8
    // + 7 = 255. A backslash without three such digits is copied as it stands.
    if (s[i] == '\\' && i + 3 < s.size() && octal(i + 1, '3') && octal(i + 2, '7') && octal(i + 3, '7')) {
      // For \040 this gives 0*64 + 4*8 + 0 = 32, a blank.
      out += char((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The pieces are views into `line` and are valid only as long as it lives. Runs of blanks give no
// empty pieces.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\n') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Options are compared whole: "nolock" is found in "rw,nolock,hard", but "lock" is not.
bool hasOption(const std::string& options, std::string_view name) {
  std::stringstream in(options);
  for (std::string o; std::getline(in, o, ',');)
    if (o == name) return true;
  return false;
}

// FUSE file systems that reach another computer over the network.
bool networkFuseType(std::string_view sub) {
  static const char* const kNames[] = {"sshfs",    "rclone",     "s3fs",   "gcsfuse",  "goofys",
                                       "curlftpfs", "httpdirfs", "smbnetfs", "gvfsd-fuse", "davfs",
                                       "webdavfs", "blobfuse",   "blobfuse2"};
  for (const char* n : kNames)
    if (sub == n) return true;
  return false;
}

// "user@host:/dir", "host:dir", "scheme://host/...", "//host/share".
bool remoteSource(const std::string& s) {
  if (s.rfind("//", 0) == 0 || s.find("://") != std::string::npos) return true;
  const size_t colon = s.find(':');
  // A colon counts only when no slash comes before it. In "host:dir" there is no slash at all, and
  // npos is greater than the colon's place, so it is remote; in "/dev/a:b" the slash at 0 comes
  // before the colon at 6, so it is local.
  return colon != std::string::npos && colon > 0 && s.find('/') > colon;
}

// "fuse.sshfs" gives "sshfs". A plain "fuse" gives nothing, and then only the mount's source can
// show that it is remote.
std::string fuseSubtype(const MountEntry& m) {
  if (m.fsType.rfind("fuse.", 0) == 0) return m.fsType.substr(5);
  return {};
}

std::mutex& ruleLock() {
  static std::mutex m;
  return m;
}
SingleDeskRule& rule() {
  // The default rule reads the environment each time it is asked, and only the exact value "1"
  // allows writing. The second function supplies the wording that the message shows to the user.
  static SingleDeskRule r{[] {
                            const char* v = std::getenv("TORVAN_SINGLE_DESK");
                            return v && std::string(v) == "1";
                          },
                          [] { return std::string("TORVAN_SINGLE_DESK=1"); }};
  return r;
}

// The nearest folder of `path` that exists (the file itself when it does).
std::string existing(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  if (ec) p = path;
  // A file about to be created is judged by the folder that will hold it: for /data/new/x.db with
  // only /data present, the result is /data.
  while (!p.empty()) {
    struct stat sb {};
    if (::stat(p.c_str(), &sb) == 0) return p.string();
    // The root is its own parent, so without this test the loop would not end.
    if (p == p.parent_path()) break;
    p = p.parent_path();
  }
  return ".";
}

std::string describe(const Placement& p) {
  std::string where = p.mount.source;
  if (!p.mount.mountPoint.empty()) where += (where.empty() ? "" : " ") + std::string("mounted at ") + p.mount.mountPoint;
  return where;
}

}  // namespace

std::optional<MountEntry> ParseMountInfoLine(std::string_view line) {
  const auto f = fields(line);
  // id parent major:minor root mount-point options [optional...] - type source super-options
  size_t dash = 0;
  // The number of optional fields varies, so the dash is searched for from index 6, behind the six
  // fixed fields. In "41 28 0:52 / /data rw shared:9 - nfs4 nas:/x rw,nolock" it is at 7, the type
  // at 8 and the source at 9. Zero can therefore stand for "not found".
  for (size_t i = 6; i < f.size(); ++i)
    if (f[i] == "-") {
      dash = i;
      break;
    }
  if (dash == 0 || f.size() < dash + 3) return std::nullopt;
  MountEntry m;
  const std::string_view dev = f[2];
  const size_t colon = dev.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  // std::stoul throws on text without a number and on one too large; such a line is passed over
  // like the other malformed ones.
  try {
    m.major = unsigned(std::stoul(std::string(dev.substr(0, colon))));
    m.minor = unsigned(std::stoul(std::string(dev.substr(colon + 1))));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  m.mountPoint = unescape(f[4]);
  m.fsType = unescape(f[dash + 1]);
  m.source = unescape(f[dash + 2]);
  m.options = std::string(f[5]);
  // Options of the mount and of the file system are joined, because ClassifyMount has to find a
  // lock option in either list.
  if (f.size() > dash + 3) m.options += "," + std::string(f[dash + 3]);
  return m;
}

Placement ClassifyMount(const MountEntry& m) {
  Placement p;
  p.mount = m;
  const std::string& t = m.fsType;
  if (t == "nfs" || t == "nfs4") {
    p.kind = ShareKind::Nfs;
    // SQLite uses POSIX byte-range locks, and these options keep them on this computer.
    // local_lock=flock concerns another kind of lock and is not listed.
    if (hasOption(m.options, "nolock")) p.why = "an NFS share mounted with nolock";
    else if (hasOption(m.options, "local_lock=all")) p.why = "an NFS share mounted with local_lock=all";
    else if (hasOption(m.options, "local_lock=posix")) p.why = "an NFS share mounted with local_lock=posix";
  } else if (t == "cifs" || t == "smb3" || t == "smbfs") {
    p.kind = ShareKind::Smb;
    // With nobrl the client doesn't send byte-range locks to the server, so other computers never
    // learn of them.
    if (hasOption(m.options, "nobrl")) p.why = "an SMB share mounted with nobrl";
  } else if (t == "fuse" || t.rfind("fuse.", 0) == 0) {
    const std::string sub = fuseSubtype(m);
    if (networkFuseType(sub) || remoteSource(m.source)) {
      p.kind = ShareKind::FuseNetwork;
      p.why = "a FUSE network file system (" + (sub.empty() ? t : sub) + ")";
    }
  }
  // The answer follows from `why` alone, so a new unsafe case above needs only to set a reason.
  p.locksShared = p.why.empty();
  return p;
}

Placement PlacementOf(const std::string& path) {
  const std::string at = existing(path);
  struct statfs sf {};
  // Files on other kinds of file system leave within the next few lines, before the mount table is
  // opened.
  if (::statfs(at.c_str(), &sf) != 0) return {};
  const long type = long(sf.f_type);
  if (type != kNfsMagic && type != kSmbMagic && type != kCifsMagic && type != kSmb2Magic && type != kFuseMagic)
    return {};
  struct stat sb {};
  // Without the device number no table line can be matched, so the kind of file system decides
  // alone.
  if (::stat(at.c_str(), &sb) != 0) return PlacementFor(type, std::nullopt);
  std::error_code ec;
  const std::string canon = fs::weakly_canonical(at, ec).string();
  // The mount of the file's device; of several (bind mounts), the one nearest the path.
  std::ifstream in(kMountTable);
  std::optional<MountEntry> best;
  for (std::string line; std::getline(in, line);) {
    auto m = ParseMountInfoLine(line);
    // Lines are matched by device number, which also works when the path was reached through a
    // link.
    if (!m || m->major != major(sb.st_dev) || m->minor != minor(sb.st_dev)) continue;
    const bool under = canon.rfind(m->mountPoint, 0) == 0;
    if (!best || (under && m->mountPoint.size() > best->mountPoint.size())) best = m;
  }
  return PlacementFor(type, best);
}

// The result depends on the two arguments alone, so it can be worked out for a mount that this
// computer doesn't have.
Placement PlacementFor(long statfsType, const std::optional<MountEntry>& mount) {
  if (statfsType != kNfsMagic && statfsType != kSmbMagic && statfsType != kCifsMagic && statfsType != kSmb2Magic &&
      statfsType != kFuseMagic)
    return {};
  if (!mount) {
    // Its options unseen, a network file system may keep its locks here.
    Placement p;
    // The three SMB values share the last branch, as NFS and FUSE have been ruled out before it.
    p.kind = statfsType == kNfsMagic ? ShareKind::Nfs : statfsType == kFuseMagic ? ShareKind::FuseNetwork : ShareKind::Smb;
    p.why = std::string(p.kind == ShareKind::Nfs ? "an NFS share" : p.kind == ShareKind::Smb ? "an SMB share" : "a FUSE file system") +
            " whose mount options could not be read from " + kMountTable;
    p.locksShared = false;
    return p;
  }
  Placement p = ClassifyMount(*mount);
  // Only the kind is corrected here; `why` and locksShared stay as ClassifyMount set them. A FUSE
  // mount not known to be remote keeps counting as a local disk.
  if (p.kind == ShareKind::LocalDisk) {
    // Nothing in mountinfo names the file system: its kind still shows.
    if (statfsType == kNfsMagic) p.kind = ShareKind::Nfs;
    else if (statfsType != kFuseMagic) p.kind = ShareKind::Smb;
  }
  return p;
}

void SetSingleDeskRule(SingleDeskRule r) {
  std::lock_guard lock(ruleLock());
  rule() = std::move(r);
}

std::string UnsafeShareProblem(const std::string& path) {
  const Placement p = PlacementOf(path);
  if (p.locksShared) return {};
  // The rule is copied under the lock and called after it is released, so a callback that itself
  // calls SetSingleDeskRule can't deadlock.
  SingleDeskRule r;
  {
    std::lock_guard lock(ruleLock());
    r = rule();
  }
  // A rule without an `allowed` callback permits nothing.
  if (r.allowed && r.allowed()) return {};
  const std::string where = describe(p);
  return "The database file " + path + " is on " + p.why + (where.empty() ? "" : ", " + where) +
         ". Its locks are not seen by the other computers that use this folder, so two desks saving at once would "
         "damage the file; nothing is written to it. Keep the data file on one computer's own disk and share that "
         "folder with the other desks over SMB or NFS with locking (see the README). A laboratory that uses the "
         "file from this one desk only may set " + (r.how ? r.how() : std::string("TORVAN_SINGLE_DESK=1")) + " and go on at its own risk.";
}

// The throwing form is for callers about to open or create a file for writing;
// RollBackInterruptedWrite takes the text instead and builds it into its own message.
void RequireSafeShare(const std::string& path) {
  if (std::string why = UnsafeShareProblem(path); !why.empty()) throw DbError(err::kGeneric, why);
}

}  // namespace tv::db
