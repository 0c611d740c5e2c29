#pragma once
// This test program started again as a second program, for tests of two
// desks on one file: it runs the tests `filter` names, with `env` set; the
// second program reads what this one writes to out() on its descriptor 3 and
// writes what this one reads from in() on its descriptor 4.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tv::test {

class SecondProcess {
 public:
  SecondProcess(std::string env, const std::string& filter) {
    if (pipe2(toChild_, O_CLOEXEC) != 0 || pipe2(fromChild_, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, toChild_[0], 3);
    posix_spawn_file_actions_adddup2(&fa, fromChild_[1], 4);
    std::string platform = "QT_QPA_PLATFORM=offscreen";
    char* envp[] = {env.data(), platform.data(), nullptr};
    std::string self = "/proc/self/exe", tests = "--gtest_filter=" + filter;
    char* argv[] = {self.data(), tests.data(), nullptr};
    if (posix_spawn(&pid_, "/proc/self/exe", &fa, nullptr, argv, envp) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&fa);
    // Only the second program keeps these ends: one that dies ends this
    // program's reads.
    closeFd(toChild_[0]);
    closeFd(fromChild_[1]);
  }
  ~SecondProcess() { finish(); }
  SecondProcess(const SecondProcess&) = delete;
  SecondProcess& operator=(const SecondProcess&) = delete;

  bool started() const { return pid_ > 0; }
  int in() const { return fromChild_[0]; }
  int out() const { return toChild_[1]; }

  // Ends the second program at once (SIGKILL), as a crash or a power cut
  // would, and waits for it.
  void kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    finish();
  }

  // Closes this program's ends and waits for the second one: true when it
  // ended with status 0.
  bool finish() {
    closeFd(toChild_[1]);
    closeFd(fromChild_[0]);
    if (pid_ <= 0) return false;
    int status = 0;
    const bool waited = waitpid(pid_, &status, 0) == pid_;
    pid_ = 0;
    return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  static void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  pid_t pid_ = 0;
  int toChild_[2] = {-1, -1}, fromChild_[2] = {-1, -1};
};

}  // namespace tv::test
