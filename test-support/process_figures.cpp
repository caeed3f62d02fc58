/*
 * Reads the current process's working set, commit charge, handle count and GDI object count,
 * falling back to slower probes wherever the usual Windows calls report zero. Readings keeps
 * labelled snapshots from processFigures and judges the last against the first within margins;
 * Progress prints throttled progress lines; grouped formats the numbers for both.
 */
#include "process_figures.h"

// On Windows 6.0 GetProcessMemoryInfo is psapi.dll's (the programs link psapi).
#include <psapi.h>

#include <cstdio>
#include <utility>

namespace {

// NtQuerySystemInformation's SystemHandleInformation (class 16): one entry
// per open handle of every process.
struct SystemHandle {
  // Only ownerPid is read; the other fields lay out the rest of each entry as the code reads it.
  ULONG ownerPid;
  BYTE objectType;
  BYTE flags;
  USHORT value;
  PVOID object;
  ULONG access;
};
struct SystemHandles {
  ULONG count;
  // Declared with one entry but indexed up to count, reading entries the query wrote further into
  // the buffer.
  SystemHandle handles[1];
};
constexpr ULONG kSystemHandleInformation = 16;
constexpr LONG kInfoLengthMismatch = LONG(0xC0000004);

using QuerySystemInformation = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);

DWORD handlesInSystemList() {
  static const auto query = reinterpret_cast<QuerySystemInformation>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  // Without the entry point, the count is reported as 0.
  if (!query) return 0;
  // Kept across calls at whatever size it last grew to, starting at 64 KiB and doubling each time
  // the query reports a size mismatch.
  static std::vector<char> buffer(1 << 16);
  ULONG length = 0;
  LONG status;
  while ((status = query(kSystemHandleInformation, buffer.data(), ULONG(buffer.size()), &length)) ==
         kInfoLengthMismatch)
    buffer.resize(buffer.size() * 2);
  // Any other negative status is a failure and gives 0.
  if (status < 0) return 0;
  const auto* list = reinterpret_cast<const SystemHandles*>(buffer.data());
  DWORD mine = 0;
  for (ULONG i = 0; i < list->count; ++i) mine += list->handles[i].ownerPid == GetCurrentProcessId();
  return mine;
}

// Wine 8's GetGuiResources gives 0. Its GDI handles are indexes into one
// table of 65,536 entries, and GetObjectType accepts a bare index (a high
// word of 0) for whatever object lives there: probing every index counts the
// process's GDI objects, the stock objects included.
DWORD gdiObjectsInHandleTable() {
  DWORD live = 0;
  // Index 0 is skipped; indexes 1 through 65,535 are each probed once.
  for (ULONG_PTR index = 1; index < 0x10000; ++index) live += GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0;
  return live;
}

bool gdiCountGivesNothing() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS) == 0; }

bool handleCountGivesNothing() {
  DWORD handles = 0;
  // A failed call counts the same as a reported zero.
  return !GetProcessHandleCount(GetCurrentProcess(), &handles) || handles == 0;
}

}  // namespace

ProcessFigures processFigures() {
  ProcessFigures f;
  // Before the memory figures: what the first probe allocates in Wine then
  // shows in every reading alike, not as growth.
  const DWORD reported = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  f.gdiObjects = reported != 0 ? reported : gdiObjectsInHandleTable();
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
    f.workingSet = counters.WorkingSetSize;
    // The commit charge; Wine leaves PROCESS_MEMORY_COUNTERS_EX's PrivateUsage at 0.
    f.privateBytes = counters.PagefileUsage;
  }
  // This probe calls GetProcessHandleCount once; when it succeeds, the call below reads the count
  // a second time into the figures.
  if (handleCountGivesNothing()) {
    f.handles = handlesInSystemList();
  } else {
    GetProcessHandleCount(GetCurrentProcess(), &f.handles);
  }
  return f;
}

const char* handleSource() {
  // Probes again on every call rather than remembering what processFigures used.
  return handleCountGivesNothing() ? "the system's handle list" : "GetProcessHandleCount";
}

const char* gdiObjectSource() {
  return gdiCountGivesNothing() ? "GetObjectType over the GDI handle table" : "GetGuiResources";
}

std::string grouped(long long value) {
  const std::string digits = std::to_string(value < 0 ? -value : value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that has a multiple of three digits after it: for 1234567
    // (seven digits) that is before indexes 1 and 4, giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

// last_ starts at start_, so the first step() waits a full interval measured from construction.
Progress::Progress(std::string program) : program_(std::move(program)), start_(GetTickCount64()), last_(start_) {}

void Progress::phase(std::string what, long long total) {
  what_ = std::move(what);
  done_ = 0;
  total_ = total;
  // Each phase begins with a line showing 0 done.
  print(GetTickCount64());
}

void Progress::step() {
  ++done_;
  const ULONGLONG now = GetTickCount64();
  // Between lines steps are only counted; with kSeconds at 15, a line is printed only once 15,000
  // ms have passed since the previous one.
  if (double(now - last_) >= kSeconds * 1000) print(now);
}

void Progress::print(ULONGLONG now) {
  // Later steps measure their interval from this line.
  last_ = now;
  std::printf("  %s: %s of %s %s, %.0f s\n", program_.c_str(), grouped(done_).c_str(), grouped(total_).c_str(),
              what_.c_str(), double(now - start_) / 1000);
  // Flushes so the line shows at once even when stdout is buffered.
  std::fflush(stdout);
}

void Readings::take(const std::string& label) { readings_.push_back({label, processFigures()}); }

void Readings::print() const {
  std::printf("  %-22s %16s %16s %8s %8s\n", "", "working set KiB", "private KiB", "handles", "GDI objs");
  for (const Reading& r : readings_) {
    // Sizes are shown in KiB, rounded down by the integer division.
    std::printf("  %-22s %16s %16s %8lu %8lu\n", r.label.c_str(), grouped(r.figures.workingSet / 1024).c_str(),
                grouped(r.figures.privateBytes / 1024).c_str(), r.figures.handles, r.figures.gdiObjects);
  }
  std::printf("  (handles from %s; GDI objects from %s)\n", handleSource(), gdiObjectSource());
}

bool Readings::flat(SIZE_T workingSetMargin, SIZE_T privateMargin, DWORD handleMargin, std::string& why) const {
  if (readings_.size() < 2) {
    why = "fewer than two readings";
    return false;
  }
  const ProcessFigures& first = readings_.front().figures;
  const ProcessFigures& last = readings_.back().figures;
  // A figure that shrank gives a negative difference and always passes; 100 handles rising to 105
  // against a margin of 4 fails with "handles grew by 5".
  auto grew = [&](const char* what, long long from, long long to, long long margin) {
    if (to - from <= margin) return false;
    // why is appended to, never cleared, so the caller should pass it empty.
    why += std::string(why.empty() ? "" : "; ") + what + " grew by " + grouped(to - from);
    return true;
  };
  bool grown = grew("working set (bytes)", first.workingSet, last.workingSet, workingSetMargin);
  // Using |= rather than || checks all four figures, so every one that grew is named in why.
  grown |= grew("private bytes", first.privateBytes, last.privateBytes, privateMargin);
  grown |= grew("handles", first.handles, last.handles, handleMargin);
  // GDI objects are judged against the same margin as handles.
  grown |= grew("GDI objects", first.gdiObjects, last.gdiObjects, handleMargin);
  return !grown;
}
