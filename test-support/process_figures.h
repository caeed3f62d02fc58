// What a leak in a Windows program moves, as the system (here Wine) reports
// it for the current process: memory and handle counts, read at points of a
// soak run and judged against margins.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct ProcessFigures {
  SIZE_T workingSet = 0;    // bytes resident
  SIZE_T privateBytes = 0;  // bytes committed to this process alone (the commit charge)
  DWORD handles = 0;        // kernel object handles
  DWORD gdiObjects = 0;     // GDI objects
};

ProcessFigures processFigures();
// Where the handle count comes from: GetProcessHandleCount, or, where that
// gives nothing (Wine 8), the system's list of handles.
const char* handleSource();
// Where the GDI object count comes from: GetGuiResources, or, where that
// gives nothing (Wine 8), a probe of every entry of the GDI handle table.
const char* gdiObjectSource();

// Figures taken at labelled points of a run; the first is the baseline.
class Readings {
 public:
  void take(const std::string& label);
  void print() const;
  // Whether the last reading lies within the margins above the first. Why
  // not, when it does not, goes into `why`.
  bool flat(SIZE_T workingSetMargin, SIZE_T privateMargin, DWORD handleMargin, std::string& why) const;

 private:
  struct Reading {
    std::string label;
    ProcessFigures figures;
  };
  std::vector<Reading> readings_;
};

// A line on the standard output at least every kSeconds of a long run, so
// that a person watching sees it move: what is being counted, how far it has
// gone, and the time since the program started.
class Progress {
 public:
  static constexpr double kSeconds = 15;

  explicit Progress(std::string program);
  // Starts counting `what` (as in "paints") from 0 towards `total`, with a line.
  void phase(std::string what, long long total);
  // One more done; prints when kSeconds have passed since the last line.
  void step();

 private:
  void print(ULONGLONG now);

  std::string program_, what_;
  long long done_ = 0, total_ = 0;
  ULONGLONG start_, last_;
};

// "12,345": counts are easier to read with thousands separated.
std::string grouped(long long value);

// xorshift32: a fixed sequence, so that every run makes the same calls.
inline std::uint32_t next(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}
