// The natives as a JVM finds them: by name, in the built gsmbridge.dll
// (GSMBRIDGE_DLL names it).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gsm_natives.h"

namespace {
// This works as in volumebridge, but the message always names gsmbridge.dll, whatever path was
// actually loaded.
template <typename F>
F find(HMODULE dll, const char* name) {
  FARPROC p = GetProcAddress(dll, name);
  if (!p) {
    std::fprintf(stderr, "gsmbridge.dll does not export %s\n", name);
    std::exit(1);
  }
  return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}
}  // namespace

const GsmNatives& gsmNatives() {
  static const GsmNatives natives = [] {
    // When GSMBRIDGE_DLL is unset, the bare "gsmbridge.dll" is searched for in the usual DLL
    // directories.
    const char* env = std::getenv("GSMBRIDGE_DLL");
    std::string path = env ? env : "gsmbridge.dll";
    // For example, "/out/gsmbridge.dll" becomes "Z:/out/gsmbridge.dll". The empty check keeps
    // path[0] in range.
    if (!path.empty() && path[0] == '/') path = "Z:" + path;  // a Unix path, as Wine sees it
    HMODULE dll = LoadLibraryA(path.c_str());
    if (!dll) {
      std::fprintf(stderr, "cannot load %s (error %lu)\n", path.c_str(), GetLastError());
      std::exit(1);
    }
    // The initialization is positional: open, encode, decode, close must follow the member order
    // of GsmNatives.
    return GsmNatives{find<decltype(GsmNatives::open)>(dll, "Java_com_lullwatch_AudioCodec_open"),
                      find<decltype(GsmNatives::encode)>(dll, "Java_com_lullwatch_AudioCodec_encode"),
                      find<decltype(GsmNatives::decode)>(dll, "Java_com_lullwatch_AudioCodec_decode"),
                      find<decltype(GsmNatives::close)>(dll, "Java_com_lullwatch_AudioCodec_close")};
  }();
  // This returns the same table on every call after the first load.
  return natives;
}
