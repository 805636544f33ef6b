// What the benchmark programs share: process CPU time, the optional phase
// filter (a program's one argument: only phases whose name contains it run),
// the `phase N ns_per_item` line, a child process per engine (so each gets a
// fresh pool, sized from the environment then), the CPU time of another
// program run to the end, a private working directory, and the header of a
// table to read.
#ifndef ORVANE_BENCH_BENCH_SUPPORT_H_
#define ORVANE_BENCH_BENCH_SUPPORT_H_

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace orvane::bench {

inline double CpuNanoseconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

inline std::string& PhaseFilter() {
  static std::string filter;
  return filter;
}

inline void ReadPhaseFilter(int argc, char** argv) {
  if (argc > 1) PhaseFilter() = argv[1];
}

inline bool PhaseSelected(const std::string& name) {
  return name.find(PhaseFilter()) != std::string::npos;
}

// Times `work` in CPU time and prints `name count ns_per_item`; gives what
// `work` returned (a check that the work was really done).
template <typename Work>
uint64_t TimePhase(const std::string& name, uint32_t count, Work&& work) {
  const double start = CpuNanoseconds();
  const uint64_t check = work();
  const double ns = CpuNanoseconds() - start;
  std::printf("%s %u %.1f\n", name.c_str(), count, ns / count);
  std::fflush(stdout);
  return check;
}

// Runs `body` in a child process and waits for it; a failing child ends
// this program too.
template <typename Body>
void InChild(Body&& body) {
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    body();
    std::fflush(stdout);
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::exit(1);
}

// Runs `argv` as a program of its own with stdout (and, when `quiet`, stderr)
// to /dev/null; gives its CPU time in ns, or -1 when it could not run or failed.
inline double ChildCpuNanoseconds(const std::vector<std::string>& argv, bool quiet = false) {
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    if (quiet) ::dup2(null, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    std::_Exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) < 0) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  auto ns = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_usec) * 1e3;
  };
  return ns(usage.ru_utime) + ns(usage.ru_stime);
}

// A fresh temporary directory, current while the object lives, then removed.
class WorkDirectory {
 public:
  explicit WorkDirectory(const std::string& tag)
      : home_(std::filesystem::current_path()),
        path_(std::filesystem::temp_directory_path() /
              ("orvane-" + tag + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~WorkDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(home_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;

 private:
  std::filesystem::path home_;
  std::filesystem::path path_;
};

// A field of a table a benchmark writes.
struct FieldDef {
  const char* name;
  char type;
  uint8_t length;
  uint8_t decimals;
};

inline void PutLe(std::string& bytes, size_t at, uint64_t value, size_t size) {
  for (size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// The header of a table of `fields` holding `records` records: version byte
// `version`, a last update of 2026-01-12, `flags` at byte 28, the language
// driver byte, each field's descriptor with its offset, the terminator, and
// `back_link` zero bytes (Visual FoxPro's). Sets `record_length`.
template <size_t N>
std::string TableHeader(uint8_t version, uint32_t records, const FieldDef (&fields)[N],
                        uint8_t flags, uint8_t language_driver, size_t back_link,
                        size_t& record_length) {
  record_length = 1;
  for (const FieldDef& f : fields) record_length += f.length;
  const size_t header_length = 32 + 32 * N + 1 + back_link;
  std::string header(header_length, '\0');
  header[0] = static_cast<char>(version);
  header[1] = 126;
  header[2] = 1;
  header[3] = 12;
  PutLe(header, 4, records, 4);
  PutLe(header, 8, header_length, 2);
  PutLe(header, 10, record_length, 2);
  header[28] = static_cast<char>(flags);
  header[29] = static_cast<char>(language_driver);
  size_t at = 32, offset = 1;
  for (const FieldDef& f : fields) {
    header.replace(at, std::string(f.name).size(), f.name);
    header[at + 11] = f.type;
    PutLe(header, at + 12, offset, 4);
    header[at + 16] = static_cast<char>(f.length);
    header[at + 17] = static_cast<char>(f.decimals);
    offset += f.length;
    at += 32;
  }
  header[at] = 0x0D;
  return header;
}

}  // namespace orvane::bench

#endif  // ORVANE_BENCH_BENCH_SUPPORT_H_
