// The natives as a JVM finds them: by name, in the built gsmbridge.dll
// (GSMBRIDGE_DLL names it).
#include "built_dll.h"
#include "gsm_natives.h"

const GsmNatives& gsmNatives() {
  static const GsmNatives natives{
      builtDllExport<decltype(GsmNatives::open)>("GSMBRIDGE_DLL", "Java_com_lullwatch_AudioCodec_open"),
      builtDllExport<decltype(GsmNatives::encode)>("GSMBRIDGE_DLL", "Java_com_lullwatch_AudioCodec_encode"),
      builtDllExport<decltype(GsmNatives::decode)>("GSMBRIDGE_DLL", "Java_com_lullwatch_AudioCodec_decode"),
      builtDllExport<decltype(GsmNatives::close)>("GSMBRIDGE_DLL", "Java_com_lullwatch_AudioCodec_close")};
  return natives;
}
