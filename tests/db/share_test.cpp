// Where a database file lives: mountinfo lines read, and which file systems
// keep their locks from other computers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/db/db.h"
#include "platform/db/share.h"

using namespace tv;

namespace {

TEST(Share, MountInfoLinesAreRead) {
  const auto m = db::ParseMountInfoLine(
      "45 27 0:40 / /mnt/lab\\040share rw,nosuid,nodev,relatime shared:7 master:1 - fuse.sshfs "
      "desk@server:/srv/lab rw,user_id=0,group_id=0");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->major, 0u);
  EXPECT_EQ(m->minor, 40u);
  EXPECT_EQ(m->mountPoint, "/mnt/lab share");
  EXPECT_EQ(m->fsType, "fuse.sshfs");
  EXPECT_EQ(m->source, "desk@server:/srv/lab");
  EXPECT_EQ(m->options, "rw,nosuid,nodev,relatime,rw,user_id=0,group_id=0");
  for (const char* bad : {"", "45 27 0:40 / /mnt rw", "45 27 nodev / /mnt rw - ext4 /dev/sda1 rw",
                          "45 27 0:40 / /mnt rw - ext4"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(db::ParseMountInfoLine(bad));
  }
}

TEST(Share, FileSystemsWhoseLocksStayOnThisComputer) {
  using K = db::ShareKind;
  struct Case {
    const char* line;
    K kind;
    bool locksShared;
    const char* why;  // part of the reason, when the locks are not shared
  } cases[] = {
      {"27 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard", K::LocalDisk, true, ""},
      {"30 25 0:27 / /dev/shm rw,relatime - tmpfs tmpfs rw", K::LocalDisk, true, ""},
      {"50 27 0:51 / /srv/lab rw,relatime - nfs4 server:/lab "
       "rw,vers=4.2,rsize=1048576,hard,proto=tcp,timeo=600,sec=sys,local_lock=none,addr=10.0.0.5",
       K::Nfs, true, ""},
      {"51 27 0:52 / /srv/lab rw,relatime - nfs server:/lab "
       "rw,vers=3,hard,nolock,proto=tcp,local_lock=all,addr=10.0.0.5",
       K::Nfs, false, "nolock"},
      {"52 27 0:53 / /srv/lab rw,relatime - nfs server:/lab rw,vers=3,hard,proto=tcp,local_lock=posix",
       K::Nfs, false, "local_lock=posix"},
      {"53 27 0:54 / /srv/lab rw,relatime - nfs4 server:/lab rw,vers=4.1,local_lock=all", K::Nfs, false,
       "local_lock=all"},
      // flock() locks alone stay local: the database locks with fcntl, which still reach the server.
      {"54 27 0:55 / /srv/lab rw,relatime - nfs server:/lab rw,vers=3,local_lock=flock", K::Nfs, true, ""},
      {"55 27 0:56 / /mnt/lab rw,relatime - cifs //server/lab rw,vers=3.1.1,cache=strict,uid=0,nobrl,actimeo=1",
       K::Smb, false, "nobrl"},
      {"56 27 0:57 / /mnt/lab rw,relatime - cifs //server/lab rw,vers=3.1.1,cache=strict,uid=0,actimeo=1", K::Smb,
       true, ""},
      {"57 27 0:58 / /mnt/lab rw,relatime - smb3 //server/lab rw,nobrl", K::Smb, false, "nobrl"},
      {"58 27 0:40 / /mnt/lab rw,nosuid,nodev,relatime - fuse.sshfs desk@server:/srv/lab rw,user_id=0",
       K::FuseNetwork, false, "sshfs"},
      {"59 27 0:41 / /mnt/cloud rw,nosuid,nodev - fuse.rclone remote: rw,user_id=0", K::FuseNetwork, false,
       "rclone"},
      // A FUSE file system of any name whose source is another computer.
      {"60 27 0:42 / /mnt/w rw - fuse.mystery https://files.example/lab rw", K::FuseNetwork, false, "mystery"},
      {"61 27 0:43 / /mnt/w rw - fuse.mystery backup-host:/lab rw", K::FuseNetwork, false, "mystery"},
      // FUSE file systems on this computer's own disks.
      {"62 27 8:17 / /media/usb rw - fuseblk /dev/sdb1 rw,user_id=0,allow_other,blksize=4096", K::LocalDisk, true,
       ""},
      {"63 27 0:44 / /mnt/view rw - fuse.bindfs /srv/lab rw,user_id=0", K::LocalDisk, true, ""},
      {"64 27 0:45 / /var/lib/x rw - fuse.fuse-overlayfs fuse-overlayfs rw", K::LocalDisk, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto m = db::ParseMountInfoLine(c.line);
    ASSERT_TRUE(m);
    const db::Placement p = db::ClassifyMount(*m);
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(p.locksShared, c.locksShared);
    if (!c.locksShared) EXPECT_NE(p.why.find(c.why), std::string::npos) << p.why;
    else EXPECT_EQ(p.why, "");
  }
}

// Files on this machine's own disk are written as before; a file not made yet
// is judged by its folder.
TEST(Share, LocalFilesMayBeWritten) {
  const auto dir = std::filesystem::temp_directory_path();
  for (const std::string& path : {dir.string(), (dir / "not-made-yet" / "TORVANB.mdb").string()}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(db::PlacementOf(path).locksShared);
    EXPECT_EQ(db::UnsafeShareProblem(path), "");
    EXPECT_NO_THROW(db::RequireSafeShare(path));
  }
}

// A network file system whose line in the mount table cannot be read is
// taken as one whose locks stay here; a local one stays a local disk.
TEST(Share, ANetworkFileSystemWithoutItsMountLineCountsAsUnsafe) {
  constexpr long kNfs = 0x6969, kCifs = 0xFF534D42, kSmb2 = 0xFE534D42, kFuse = 0x65735546, kExt4 = 0xEF53;
  const struct {
    long type;
    db::ShareKind kind;
    bool locksShared;
    const char* why;
  } cases[] = {
      {kNfs, db::ShareKind::Nfs, false, "an NFS share whose mount options could not be read from /proc/self/mountinfo"},
      {kCifs, db::ShareKind::Smb, false, "an SMB share whose mount options could not be read"},
      {kSmb2, db::ShareKind::Smb, false, "an SMB share whose mount options could not be read"},
      {kFuse, db::ShareKind::FuseNetwork, false, "a FUSE file system whose mount options could not be read"},
      {kExt4, db::ShareKind::LocalDisk, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const db::Placement p = db::PlacementFor(c.type, std::nullopt);
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(p.locksShared, c.locksShared);
    EXPECT_EQ(p.why.rfind(c.why, 0), 0u) << p.why;
  }
  // With its line read, the options decide as before.
  const auto nfs = db::ParseMountInfoLine("45 27 0:40 / /mnt/lab rw - nfs4 server:/lab rw,vers=4.2");
  ASSERT_TRUE(nfs);
  EXPECT_TRUE(db::PlacementFor(kNfs, nfs).locksShared);
  EXPECT_EQ(db::PlacementFor(kNfs, nfs).kind, db::ShareKind::Nfs);
}

}  // namespace
