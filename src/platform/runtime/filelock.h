#pragma once
// A lock on the first byte of an open file, held by its open descriptor (an
// open file description lock): it goes when the descriptor closes, also when
// the program is killed.
#include <fcntl.h>

#include <cerrno>

namespace tv::rt {

inline struct flock FirstByte(bool shared) {
  struct flock fl {};
  fl.l_type = shared ? F_RDLCK : F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  return fl;
}

// Takes it at once; false when another descriptor holds it (errno EAGAIN or
// EACCES) or the file system refuses locks (another errno).
inline bool TryLockFirstByte(int fd, bool shared = false) {
  struct flock fl = FirstByte(shared);
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Waits until it is free and takes it; false when the file system refuses locks.
inline bool LockFirstByte(int fd, bool shared = false) {
  struct flock fl = FirstByte(shared);
  while (::fcntl(fd, F_OFD_SETLKW, &fl) != 0)
    if (errno != EINTR) return false;
  return true;
}

}  // namespace tv::rt
