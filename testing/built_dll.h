// For the Windows test programs: an export of a built library, found by name
// in the DLL that an environment variable names, as the JVM finds it.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Ends the program when the DLL or the export is missing: no test can run.
inline void* builtDllExport(const char* pathVariable, const char* name) {
  const char* env = std::getenv(pathVariable);
  if (!env) {
    std::fprintf(stderr, "%s is not set\n", pathVariable);
    std::exit(1);
  }
  std::string path = env;
  if (path[0] == '/') path = "Z:" + path;  // a Unix path, as Wine sees it
  HMODULE dll = LoadLibraryA(path.c_str());
  if (!dll) {
    std::fprintf(stderr, "cannot load %s (error %lu)\n", path.c_str(), GetLastError());
    std::exit(1);
  }
  FARPROC p = GetProcAddress(dll, name);
  if (!p) {
    std::fprintf(stderr, "%s does not export %s\n", path.c_str(), name);
    std::exit(1);
  }
  return reinterpret_cast<void*>(p);
}

template <typename F>
F builtDllExport(const char* pathVariable, const char* name) {
  return reinterpret_cast<F>(builtDllExport(pathVariable, name));
}
