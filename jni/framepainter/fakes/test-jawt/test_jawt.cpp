// A jawt.dll for the Windows programs that run under Wine (tests, benchmark,
// demo). JAWT_GetAWT hands out a drawing surface whose information carries a
// real memory device context over a DIB section, so that what Wine's GDI
// paints through it can be read back; every call made on the JAWT structure
// and the surface is recorded, with what was wrong about it. Written from what
// framepainter relies on (JAWT_VERSION_1_3, GetDrawingSurface, Lock,
// GetDrawingSurfaceInfo, the Win32 information's hdc, FreeDrawingSurfaceInfo,
// Unlock, FreeDrawingSurface) and nothing more. One surface at a time. Any of
// these calls can be made to leave a Java exception pending.
//
// This is the DLL that defines JAWT_GetAWT: jawt.h declares it for its
// implementation rather than as an import.
#define _JNI_IMPLEMENTATION_
#include "test_jawt.h"

#include <jawt_md.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

JawtTestSetup setup_ = {};
std::vector<std::string> calls_;

HDC hdc_ = nullptr;
HBITMAP dib_ = nullptr;
HGDIOBJ previousBitmap_ = nullptr;
DWORD* pixels_ = nullptr;
int dibWidth_ = 0, dibHeight_ = 0;

JAWT_DrawingSurface surface_;
JAWT_DrawingSurfaceInfo info_;
JAWT_Win32DrawingSurfaceInfo win32Info_;
JAWT_Rectangle bounds_;
bool surfaceOut_ = false, locked_ = false, infoOut_ = false;

void note(const char* call, const std::string& wrong = std::string()) {
  if (!setup_.quiet) calls_.push_back(wrong.empty() ? std::string(call) : std::string(call) + ": " + wrong);
}

// A JAWT call: noted, then, when it is the one set up to raise, the
// exception left pending (its JNI calls follow the JAWT call's line).
void record(const char* call, const std::string& wrong = std::string()) {
  note(call, wrong);
  if (setup_.raiseIn != nullptr && std::strcmp(setup_.raiseIn, call) == 0) {
    JNIEnv* env = setup_.env;
    env->ThrowNew(env->FindClass("java/lang/IllegalStateException"), call);
  }
}

std::string hex(long value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(value));
  return text;
}

jint JNICALL lock(JAWT_DrawingSurface* ds) {
  std::string wrong;
  if (ds != &surface_ || !surfaceOut_) wrong = "not the surface handed out";
  else if (locked_) wrong = "already locked";
  record("Lock", wrong);
  if ((setup_.lockResult & JAWT_LOCK_ERROR) == 0 && wrong.empty()) locked_ = true;
  return setup_.lockResult;
}

JAWT_DrawingSurfaceInfo* JNICALL getDrawingSurfaceInfo(JAWT_DrawingSurface* ds) {
  std::string wrong;
  if (ds != &surface_ || !surfaceOut_) wrong = "not the surface handed out";
  else if (!locked_) wrong = "surface not locked";
  else if (infoOut_) wrong = "information already handed out";
  record("GetDrawingSurfaceInfo", wrong);
  if (setup_.noInfo || !wrong.empty()) return nullptr;
  bounds_ = JAWT_Rectangle{0, 0, dibWidth_, dibHeight_};
  win32Info_ = JAWT_Win32DrawingSurfaceInfo{};
  win32Info_.hdc = hdc_;
  info_ = JAWT_DrawingSurfaceInfo{};
  info_.platformInfo = &win32Info_;
  info_.ds = ds;
  info_.bounds = bounds_;
  info_.clipSize = 1;
  info_.clip = &bounds_;
  infoOut_ = true;
  return &info_;
}

void JNICALL freeDrawingSurfaceInfo(JAWT_DrawingSurfaceInfo* dsi) {
  std::string wrong;
  if (dsi != &info_ || !infoOut_) wrong = "not the information handed out";
  else if (!locked_) wrong = "surface not locked";
  record("FreeDrawingSurfaceInfo", wrong);
  if (wrong.empty()) infoOut_ = false;
}

void JNICALL unlock(JAWT_DrawingSurface* ds) {
  std::string wrong;
  if (ds != &surface_ || !surfaceOut_) wrong = "not the surface handed out";
  else if (!locked_) wrong = "not locked";
  else if (infoOut_) wrong = "information not yet freed";
  record("Unlock", wrong);
  if (wrong.empty()) locked_ = false;
}

JAWT_DrawingSurface* JNICALL getDrawingSurface(JNIEnv* env, jobject target) {
  std::string wrong;
  if (env != setup_.env) wrong = "another JNIEnv";
  else if (target != setup_.target) wrong = "another component";
  else if (surfaceOut_) wrong = "a surface is already out";
  record("GetDrawingSurface", wrong);
  if (setup_.noSurface || !wrong.empty()) return nullptr;
  surface_ = JAWT_DrawingSurface{};
  surface_.env = env;
  surface_.target = target;
  surface_.Lock = lock;
  surface_.GetDrawingSurfaceInfo = getDrawingSurfaceInfo;
  surface_.FreeDrawingSurfaceInfo = freeDrawingSurfaceInfo;
  surface_.Unlock = unlock;
  surfaceOut_ = true;
  return &surface_;
}

void JNICALL freeDrawingSurface(JAWT_DrawingSurface* ds) {
  std::string wrong;
  if (ds != &surface_ || !surfaceOut_) wrong = "not the surface handed out";
  else if (locked_) wrong = "still locked";
  record("FreeDrawingSurface", wrong);
  if (wrong.empty()) surfaceOut_ = false;
}

void makeDib(int width, int height) {
  if (hdc_ != nullptr && width == dibWidth_ && height == dibHeight_) return;
  if (hdc_ != nullptr) {
    SelectObject(hdc_, previousBitmap_);
    DeleteObject(dib_);
    DeleteDC(hdc_);
  }
  BITMAPINFO description = {};
  description.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  description.bmiHeader.biWidth = width;
  description.bmiHeader.biHeight = -height;  // top-down: row 0 first in memory
  description.bmiHeader.biPlanes = 1;
  description.bmiHeader.biBitCount = 32;
  description.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  hdc_ = CreateCompatibleDC(nullptr);
  dib_ = CreateDIBSection(hdc_, &description, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (hdc_ == nullptr || dib_ == nullptr || bits == nullptr) {
    std::fprintf(stderr, "test jawt: no memory DC with a %dx%d DIB section\n", width, height);
    std::abort();
  }
  previousBitmap_ = SelectObject(hdc_, dib_);
  pixels_ = static_cast<DWORD*>(bits);
  dibWidth_ = width;
  dibHeight_ = height;
}

}  // namespace

extern "C" {

jboolean JNICALL JAWT_GetAWT(JNIEnv* env, JAWT* awt) {
  std::string wrong;
  if (env != setup_.env) wrong = "another JNIEnv";
  else if (awt == nullptr) wrong = "no structure";
  else if (awt->version != JAWT_VERSION_1_3) wrong = "version " + hex(awt->version);
  record("JAWT_GetAWT", wrong);
  if (setup_.getAwtFails || !wrong.empty()) return JNI_FALSE;
  // Version 1.3 has these two functions; the later members stay as they are.
  awt->GetDrawingSurface = getDrawingSurface;
  awt->FreeDrawingSurface = freeDrawingSurface;
  return JNI_TRUE;
}

void JawtTest_Setup(const JawtTestSetup* setup) {
  setup_ = *setup;
  calls_.clear();
  surfaceOut_ = locked_ = infoOut_ = false;
  makeDib(setup->width, setup->height);
  GdiFlush();
  for (long i = 0; i < long(dibWidth_) * dibHeight_; ++i) pixels_[i] = setup->background;
  SetStretchBltMode(hdc_, setup->stretchMode ? setup->stretchMode : BLACKONWHITE);
}

HDC JawtTest_Hdc(void) { return hdc_; }

const DWORD* JawtTest_Pixels(void) {
  GdiFlush();
  return pixels_;
}

int JawtTest_CallCount(void) { return int(calls_.size()); }

const char* JawtTest_Call(int index) {
  return index >= 0 && index < int(calls_.size()) ? calls_[std::size_t(index)].c_str() : nullptr;
}

void JawtTest_Record(const char* call) { note(call); }

jboolean JawtTest_AllGivenBack(void) { return !surfaceOut_ && !locked_ && !infoOut_ ? JNI_TRUE : JNI_FALSE; }

}  // extern "C"
