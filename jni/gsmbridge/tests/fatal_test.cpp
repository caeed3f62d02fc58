// When spandsp cannot make a codec state, open ends the process with status
// 2 after exactly one 26-byte line on standard error, on Windows as on Linux
// (where a C runtime stream in text mode would send CR LF). Each case runs
// this program again as a child whose fake gsm0610_init fails on the
// chosen call, and reads the child's standard error byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include "gsmbridge_natives.h"

extern int failingInitCall;  // the fake's 1-based call that fails

namespace {

const char* const kFailingCall = "GSMBRIDGE_FAILING_INIT_CALL";
const char* const kChildArgs[] = {"--gtest_filter=FatalPath.DISABLED_OpenInTheChild",
                                  "--gtest_also_run_disabled_tests"};

struct Ended {
  int status;
  std::string standardError;
};

#ifdef _WIN32
// The child's standard error is a pipe; its standard output and input are NUL.
Ended runChild() {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string command = std::string("\"") + self + "\"";
  for (const char* arg : kChildArgs) command += std::string(" ") + arg;

  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd, writeEnd;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return {-1, "no pipe"};
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = nul;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION child = {};
  // Wine in the emulated x86 guest now and then refuses a process start
  // under load; a start that fails says nothing about the library, so it is
  // tried again before the case is given up, and its error is reported.
  BOOL started = FALSE;
  DWORD startError = 0;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0) Sleep(200 * attempt);
    started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
    if (!started) startError = GetLastError();
  }
  CloseHandle(writeEnd);
  CloseHandle(nul);
  Ended ended = {-1, started ? "" : "no child: CreateProcess error " + std::to_string(startError)};
  if (started) {
    char buffer[256];
    DWORD got;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) ended.standardError.append(buffer, got);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status;
    GetExitCodeProcess(child.hProcess, &status);
    ended.status = int(status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  }
  CloseHandle(readEnd);
  return ended;
}
#else
// The child's standard error is a pipe; its standard output is /dev/null.
Ended runChild() {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {-1, "no path"};
  self[length] = '\0';
  char* argv[] = {self, const_cast<char*>(kChildArgs[0]), const_cast<char*>(kChildArgs[1]), nullptr};

  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {-1, "no pipe"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  pid_t pid;
  const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  Ended ended = {-1, ""};
  if (spawned == 0) {
    char buffer[256];
    ssize_t got;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) ended.standardError.append(buffer, size_t(got));
    int status;
    waitpid(pid, &status, 0);
    ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(pipeEnds[0]);
  return ended;
}
#endif

// Run only as the child: open with the chosen gsm0610_init call failing,
// which ends the process. Should open return, the child ends with status 0.
TEST(FatalPath, DISABLED_OpenInTheChild) {
  const char* call = std::getenv(kFailingCall);
  ASSERT_NE(call, nullptr);
  failingInitCall = std::atoi(call);
  AudioCodecNatives::get().open(nullptr, nullptr);
}

TEST(FatalPath, AStateThatCannotBeMadeEndsTheProcessAfterOneLine) {
  struct Case {
    const char* failingCall;
    std::string line;
  } cases[] = {{"1", "    Cannot create encoder\n"}, {"2", "    Cannot create decoder\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
#ifdef _WIN32
    SetEnvironmentVariableA(kFailingCall, c.failingCall);
#else
    setenv(kFailingCall, c.failingCall, 1);
#endif
    const Ended ended = runChild();
    EXPECT_EQ(2, ended.status);
    EXPECT_EQ(c.line, ended.standardError);
  }
}

}  // namespace
