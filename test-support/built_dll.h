// For the Windows test programs: a native of a built library, found by name
// in the DLL that an environment variable names, as the JVM finds it.
#pragma once

#include <windows.h>
#include <jni.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Loads the DLL that pathVariable names; ends the program when it cannot: no
// test can run.
inline HMODULE builtDll(const char* pathVariable) {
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
  return dll;
}

// The bytes a standard-call function's arguments take on the stack, each
// rounded up to 4: the N of its 32-bit name `_Name@N`.
template <typename F>
struct StdcallArgumentBytes;
template <typename R, typename... Args>
struct StdcallArgumentBytes<R(JNICALL*)(Args...)> {
  static constexpr unsigned value = (0u + ... + unsigned((sizeof(Args) + 3) / 4 * 4));
};

// The native `name` of type F. A 32-bit JVM looks first for the decorated
// standard-call name `_name@N`, N from the Java signature, then for the plain
// one; a 64-bit JVM for the plain one only. Ends the program when neither is
// there.
template <typename F>
F builtDllExport(const char* pathVariable, const char* name) {
  HMODULE dll = builtDll(pathVariable);
  std::string tried = name;
  FARPROC p = nullptr;
#ifndef _WIN64
  const std::string decorated = "_" + tried + "@" + std::to_string(StdcallArgumentBytes<F>::value);
  p = GetProcAddress(dll, decorated.c_str());
  tried = decorated + " or " + tried;
#endif
  if (!p) p = GetProcAddress(dll, name);
  if (!p) {
    std::fprintf(stderr, "%s does not export %s\n", std::getenv(pathVariable), tried.c_str());
    std::exit(1);
  }
  return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

// The module that holds `native`: the built DLL a native was found in.
template <typename F>
HMODULE moduleOf(F native) {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(reinterpret_cast<void*>(native)), &module);
  return module;
}
