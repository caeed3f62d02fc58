// Fake libjawt: JAWT_GetAWT with the layer-based drawing surface of
// JAWT_VERSION_1_7. The surface-layers object lives across calls, as AWT's
// does for a component. Every step is recorded; a test can make any step
// fail, and check that what was obtained was given back, and only that, and
// that no step was called with a Java exception pending: JAWT's functions
// are not among the few that JNI allows then.
#include <jawt_md.h>

#include "../controls/jawt_fake.h"
#include "../controls/macos_fakes.h"

#include <set>
#include <string>

@interface LWSurfaceLayers : NSObject <JAWT_SurfaceLayers> {
 @private
  CALayer* layer_;
}
- (CALayer*)fakeLayer;
@end

@implementation LWSurfaceLayers
- (void)dealloc {
  [layer_ release];
  [super dealloc];
}
- (CALayer*)layer {
  macfake::recordTouch("layer");
  return layer_;
}
- (void)setLayer:(CALayer*)layer {
  macfake::recordTouch("setLayer:");
  [layer retain];
  [layer_ release];
  layer_ = layer;
}
- (CALayer*)fakeLayer {
  return layer_;
}
@end

namespace {

using jawtfake::Controls;

struct Surface {
  JAWT_DrawingSurface ds;  // first: a JAWT_DrawingSurface* is a Surface*
  bool locked;
};

Controls* controls = nullptr;
std::set<Surface*> surfaces;
std::set<JAWT_DrawingSurfaceInfo*> infos;

// Each step is recorded, then runs the test's hook where it could fail:
// before a step obtains anything, after a step has given something back.
void step(const char* name) {
  controls->calls.push_back(name);
  if (controls->afterStep) controls->afterStep(name);
}

void misuse(const char* what) { controls->misuse.push_back(what); }

// Asked of the env as each step is entered, before the test's hook can
// leave anything pending. ExceptionCheck is one of the calls JNI allows
// with an exception pending.
void enter(JNIEnv* env, const char* name) {
  if (env != nullptr && env->ExceptionCheck()) misuse((std::string(name) + " with a Java exception pending").c_str());
}

Surface* surfaceOf(JAWT_DrawingSurface* ds) {
  auto* surface = reinterpret_cast<Surface*>(ds);
  return surfaces.count(surface) ? surface : nullptr;
}

// The env of the call that obtained the surface, for the steps that are
// given only the surface or its info.
JNIEnv* envOf(JAWT_DrawingSurface* ds) {
  Surface* surface = surfaceOf(ds);
  return surface != nullptr ? surface->ds.env : nullptr;
}
JNIEnv* envOf(JAWT_DrawingSurfaceInfo* info) { return infos.count(info) ? envOf(info->ds) : nullptr; }

jint JNICALL lock(JAWT_DrawingSurface* ds) {
  enter(envOf(ds), "Lock");
  step("Lock");
  Surface* surface = surfaceOf(ds);
  if (surface == nullptr || surface->locked) {
    misuse("Lock");
    return JAWT_LOCK_ERROR;
  }
  const jint result = controls->lockResult;
  if ((result & JAWT_LOCK_ERROR) == 0) {
    surface->locked = true;
    ++controls->locks;
  }
  return result;
}

JAWT_DrawingSurfaceInfo* JNICALL getDrawingSurfaceInfo(JAWT_DrawingSurface* ds) {
  enter(envOf(ds), "GetDrawingSurfaceInfo");
  step("GetDrawingSurfaceInfo");
  Surface* surface = surfaceOf(ds);
  if (surface == nullptr || !surface->locked) {
    misuse("GetDrawingSurfaceInfo");
    return nullptr;
  }
  if (controls->noInfo) return nullptr;
  auto* info = new JAWT_DrawingSurfaceInfo{};
  info->platformInfo = controls->surfaceLayers;
  info->ds = ds;
  infos.insert(info);
  ++controls->infos;
  return info;
}

void JNICALL freeDrawingSurfaceInfo(JAWT_DrawingSurfaceInfo* info) {
  enter(envOf(info), "FreeDrawingSurfaceInfo");
  if (infos.erase(info) != 0) {
    delete info;
    --controls->infos;
  } else {
    misuse("FreeDrawingSurfaceInfo");
  }
  step("FreeDrawingSurfaceInfo");
}

void JNICALL unlock(JAWT_DrawingSurface* ds) {
  enter(envOf(ds), "Unlock");
  Surface* surface = surfaceOf(ds);
  if (surface != nullptr && surface->locked) {
    surface->locked = false;
    --controls->locks;
  } else {
    misuse("Unlock");
  }
  step("Unlock");
}

JAWT_DrawingSurface* JNICALL getDrawingSurface(JNIEnv* env, jobject target) {
  enter(env, "GetDrawingSurface");
  step("GetDrawingSurface");
  controls->target = target;
  if (controls->noSurface) return nullptr;
  auto* surface = new Surface{};
  surface->ds.env = env;
  surface->ds.target = target;
  surface->ds.Lock = lock;
  surface->ds.GetDrawingSurfaceInfo = getDrawingSurfaceInfo;
  surface->ds.FreeDrawingSurfaceInfo = freeDrawingSurfaceInfo;
  surface->ds.Unlock = unlock;
  surfaces.insert(surface);
  ++controls->surfaces;
  return &surface->ds;
}

void JNICALL freeDrawingSurface(JAWT_DrawingSurface* ds) {
  enter(envOf(ds), "FreeDrawingSurface");
  Surface* surface = surfaceOf(ds);
  if (surface == nullptr || surface->locked) {
    misuse("FreeDrawingSurface");
  } else {
    surfaces.erase(surface);
    delete surface;
    --controls->surfaces;
  }
  step("FreeDrawingSurface");
}

void JNICALL lockAwt(JNIEnv*) { misuse("JAWT Lock"); }
void JNICALL unlockAwt(JNIEnv*) { misuse("JAWT Unlock"); }
jobject JNICALL getComponent(JNIEnv*, void*) {
  misuse("GetComponent");
  return nullptr;
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL JAWT_GetAWT(JNIEnv* env, JAWT* awt) {
  if (controls == nullptr) lullwatch_jawt_fake_reset();
  enter(env, "JAWT_GetAWT");
  controls->version = awt->version;
  step("JAWT_GetAWT");
  if (controls->failGetAWT || awt->version != JAWT_VERSION_1_7) return JNI_FALSE;
  awt->GetDrawingSurface = getDrawingSurface;
  awt->FreeDrawingSurface = freeDrawingSurface;
  awt->Lock = lockAwt;
  awt->Unlock = unlockAwt;
  awt->GetComponent = getComponent;
  return JNI_TRUE;
}

JNIEXPORT jawtfake::Controls* lullwatch_jawt_fake_reset() {
  for (Surface* surface : surfaces) delete surface;
  for (JAWT_DrawingSurfaceInfo* info : infos) delete info;
  surfaces.clear();
  infos.clear();
  if (controls != nullptr) [controls->surfaceLayers release];
  delete controls;
  controls = new Controls;
  controls->surfaceLayers = [[LWSurfaceLayers alloc] init];
  return controls;
}

JNIEXPORT CALayer* lullwatch_jawt_fake_layer() {
  return [(LWSurfaceLayers*)controls->surfaceLayers fakeLayer];
}

}  // extern "C"
