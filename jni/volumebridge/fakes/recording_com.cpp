#include "recording_com.h"

#include <mmdeviceapi.h>
#include <endpointvolume.h>
#include <audiopolicy.h>

#include <cstdio>
#include <cstring>

namespace recording {

// Indexed by Step. The last entry names no COM method because every set and query counts as the
// operation step.
const char* const kStepCall[kStepCount] = {"CoCreateInstance", "IMMDeviceEnumerator.GetDefaultAudioEndpoint",
                                           "IMMDevice.Activate", "IAudioSessionManager.GetSimpleAudioVolume",
                                           "operation"};

// A function-local static, so every fake and every test shares one Platform, built on first use.
Platform& platform() {
  static Platform p;
  return p;
}

// What a failed query leaves in its out parameter: never a value to report.
constexpr BOOL kGarbageMute = 0x5a5a5a5a;
constexpr float kGarbageLevel = 0.3125f;

// Released objects still count here, with zero. For example, two objects holding 1 and 0
// references give 1.
int Platform::outstandingReferences() const {
  int sum = 0;
  for (const auto& o : objects) sum += int(o->references);
  return sum;
}

// Assigning a fresh Platform clears the trace and the faults and restores S_OK and the default
// levels. It also destroys every object in objects, so no pointer handed out before the reset may
// be used after it.
void Platform::reset() { *this = Platform(); }

namespace {

// Registry form: 32 hex digits, four dashes and two braces make 38 characters, plus the
// terminator, which fits in 40.
std::string guidText(const GUID& g) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

// Known identifiers by name, anything else spelt out.
std::string guidName(const GUID& g) {
  if (IsEqualGUID(g, __uuidof(MMDeviceEnumerator))) return "MMDeviceEnumerator";
  if (IsEqualGUID(g, __uuidof(IMMDeviceEnumerator))) return "IMMDeviceEnumerator";
  if (IsEqualGUID(g, __uuidof(IAudioEndpointVolume))) return "IAudioEndpointVolume";
  if (IsEqualGUID(g, __uuidof(IAudioSessionManager))) return "IAudioSessionManager";
  if (IsEqualGUID(g, GUID_NULL)) return "GUID_NULL";
  return guidText(g);
}

// An optional GUID passed by address: "null", or "&" and its name.
std::string guidPointer(const GUID* g) { return g ? "&" + guidName(*g) : "null"; }

// %g keeps six significant digits. For example, nextafter(1.0f, 2.0f) prints as "1", so the trace
// alone can't tell it from 1.0; the *LevelArrived fields keep the exact bits.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

void record(const std::string& line) { platform().trace.push_back(line); }
void fault(const std::string& what) { platform().faults.push_back(what); }

// Shared IUnknown behaviour for each fake. The reference count starts at 1 from Tracked, and the
// object is never deleted here, even at zero.
template <class Interface>
class Object : public Interface, public Tracked {
 public:
  explicit Object(const char* name) : Tracked(name) {}

  // Refuses every interface and nulls out; the trace still shows which identifier was asked for.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    call("QueryInterface(" + guidName(iid) + ")");
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Traced through call, so an AddRef on an object already at zero is a fault. It returns the new
  // count.
  ULONG STDMETHODCALLTYPE AddRef() override {
    call("AddRef");
    return ++references;
  }
  // Uses record rather than call, so a release at zero yields the single "released once too often"
  // fault and not also "after its release". The count never goes below zero.
  ULONG STDMETHODCALLTYPE Release() override {
    record(name + ".Release");
    if (references == 0) {
      fault(name + " released once too often");
      return 0;
    }
    return --references;
  }

 protected:
  // Writes a method call to the trace; a call on a released object is a fault.
  void call(const std::string& what) {
    record(name + "." + what);
    if (references == 0) fault(name + "." + what + " after its release");
  }
  // Every method the library has no use for comes here: it is traced, it is faulted and it returns
  // E_NOTIMPL.
  HRESULT unexpected(const char* method) {
    call(method);
    fault(name + "." + method + " is never needed");
    return E_NOTIMPL;
  }
};

// Hands out a new object, owned by the platform, or null with a failure.
template <class Made, class Interface>
HRESULT handOut(Step step, Interface** out) {
  *out = nullptr;
  // A failing step returns before anything is made, and the caller's pointer stays null. S_FALSE
  // counts as success: an object is handed out and S_FALSE is returned.
  const HRESULT hr = platform().stepResult[step];
  if (FAILED(hr)) return hr;
  // The caller gets a raw pointer holding one reference, while the platform keeps ownership.
  auto object = std::make_unique<Made>();
  *out = object.get();
  // The pointer is taken before the move, because the move empties the unique_ptr.
  platform().objects.push_back(std::move(object));
  return hr;
}

// Every set and query on any volume object shares this one result, so failing the operation fails
// them all.
HRESULT operationResult() { return platform().stepResult[kOperation]; }

// Sets change the state unless refused; queries store garbage when they fail.
template <class T>
HRESULT set(T& state, T value) {
  // State changes only on success, S_FALSE included. With E_FAIL, for example, the stored mute or
  // level keeps its old value and E_FAIL is returned.
  const HRESULT hr = operationResult();
  if (SUCCEEDED(hr)) state = value;
  return hr;
}
template <class T>
HRESULT query(T* out, T state, T garbage) {
  // On failure the out parameter is still written, with the garbage value rather than left alone,
  // so a caller that reads it regardless reports that value.
  const HRESULT hr = operationResult();
  *out = SUCCEEDED(hr) ? state : garbage;
  return hr;
}

// Only mute and master level scalar are supported. Their state lives in Platform, so an object
// from a later Activate sees what an earlier one set.
class EndpointVolume : public Object<IAudioEndpointVolume> {
 public:
  EndpointVolume() : Object("IAudioEndpointVolume") {}

  HRESULT STDMETHODCALLTYPE SetMute(WINBOOL mute, LPCGUID context) override {
    call("SetMute(" + std::to_string(mute) + ", " + guidPointer(context) + ")");
    return set(platform().deviceMute, mute);
  }
  HRESULT STDMETHODCALLTYPE GetMute(WINBOOL* mute) override {
    call("GetMute");
    return query(mute, platform().deviceMute, kGarbageMute);
  }
  HRESULT STDMETHODCALLTYPE SetMasterVolumeLevelScalar(FLOAT level, LPCGUID context) override {
    // Stored before anything else and before set is asked, so the bits as received are kept even
    // when the set is refused.
    std::memcpy(&platform().deviceLevelArrived, &level, sizeof level);
    call("SetMasterVolumeLevelScalar(" + number(level) + ", " + guidPointer(context) + ")");
    return set(platform().deviceLevel, level);
  }
  HRESULT STDMETHODCALLTYPE GetMasterVolumeLevelScalar(FLOAT* level) override {
    call("GetMasterVolumeLevelScalar");
    return query(level, platform().deviceLevel, kGarbageLevel);
  }

  HRESULT STDMETHODCALLTYPE RegisterControlChangeNotify(IAudioEndpointVolumeCallback*) override {
    return unexpected("RegisterControlChangeNotify");
  }
  HRESULT STDMETHODCALLTYPE UnregisterControlChangeNotify(IAudioEndpointVolumeCallback*) override {
    return unexpected("UnregisterControlChangeNotify");
  }
  HRESULT STDMETHODCALLTYPE GetChannelCount(UINT*) override { return unexpected("GetChannelCount"); }
  HRESULT STDMETHODCALLTYPE SetMasterVolumeLevel(FLOAT, LPCGUID) override {
    return unexpected("SetMasterVolumeLevel");
  }
  HRESULT STDMETHODCALLTYPE GetMasterVolumeLevel(FLOAT*) override { return unexpected("GetMasterVolumeLevel"); }
  HRESULT STDMETHODCALLTYPE SetChannelVolumeLevel(UINT, FLOAT, LPCGUID) override {
    return unexpected("SetChannelVolumeLevel");
  }
  HRESULT STDMETHODCALLTYPE SetChannelVolumeLevelScalar(UINT, FLOAT, LPCGUID) override {
    return unexpected("SetChannelVolumeLevelScalar");
  }
  HRESULT STDMETHODCALLTYPE GetChannelVolumeLevel(UINT, FLOAT*) override {
    return unexpected("GetChannelVolumeLevel");
  }
  HRESULT STDMETHODCALLTYPE GetChannelVolumeLevelScalar(UINT, FLOAT*) override {
    return unexpected("GetChannelVolumeLevelScalar");
  }
  HRESULT STDMETHODCALLTYPE GetVolumeStepInfo(UINT*, UINT*) override { return unexpected("GetVolumeStepInfo"); }
  HRESULT STDMETHODCALLTYPE VolumeStepUp(LPCGUID) override { return unexpected("VolumeStepUp"); }
  HRESULT STDMETHODCALLTYPE VolumeStepDown(LPCGUID) override { return unexpected("VolumeStepDown"); }
  HRESULT STDMETHODCALLTYPE QueryHardwareSupport(DWORD*) override { return unexpected("QueryHardwareSupport"); }
  HRESULT STDMETHODCALLTYPE GetVolumeRange(FLOAT*, FLOAT*, FLOAT*) override { return unexpected("GetVolumeRange"); }
};

// Keeps the session's mute and level in fields of its own, apart from the device's.
class SessionVolume : public Object<ISimpleAudioVolume> {
 public:
  SessionVolume() : Object("ISimpleAudioVolume") {}

  HRESULT STDMETHODCALLTYPE SetMasterVolume(float level, LPCGUID context) override {
    // As in the endpoint setter, the raw bits are captured first, whatever the operation result.
    std::memcpy(&platform().sessionLevelArrived, &level, sizeof level);
    call("SetMasterVolume(" + number(level) + ", " + guidPointer(context) + ")");
    return set(platform().sessionLevel, level);
  }
  HRESULT STDMETHODCALLTYPE GetMasterVolume(float* level) override {
    call("GetMasterVolume");
    return query(level, platform().sessionLevel, kGarbageLevel);
  }
  HRESULT STDMETHODCALLTYPE SetMute(const WINBOOL mute, LPCGUID context) override {
    call("SetMute(" + std::to_string(mute) + ", " + guidPointer(context) + ")");
    return set(platform().sessionMute, mute);
  }
  HRESULT STDMETHODCALLTYPE GetMute(WINBOOL* mute) override {
    call("GetMute");
    return query(mute, platform().sessionMute, kGarbageMute);
  }
};

class SessionManager : public Object<IAudioSessionManager> {
 public:
  SessionManager() : Object("IAudioSessionManager") {}

  // The session GUID and crossProcess are only traced; the result depends on the kSessionVolume
  // step alone.
  HRESULT STDMETHODCALLTYPE GetSimpleAudioVolume(LPCGUID session, DWORD crossProcess,
                                                 ISimpleAudioVolume** volume) override {
    call("GetSimpleAudioVolume(" + guidPointer(session) + ", " + std::to_string(crossProcess) + ")");
    return handOut<SessionVolume>(kSessionVolume, volume);
  }
  HRESULT STDMETHODCALLTYPE GetAudioSessionControl(LPCGUID, DWORD, IAudioSessionControl**) override {
    return unexpected("GetAudioSessionControl");
  }
};

class Device : public Object<IMMDevice> {
 public:
  Device() : Object("IMMDevice") {}

  // Both supported interfaces share the kActivate step. Any other identifier gets E_NOINTERFACE
  // whatever the steps say. The context and parameters are only traced.
  HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD context, PROPVARIANT* parameters, void** out) override {
    call("Activate(" + guidName(iid) + ", " + std::to_string(context) + ", " + (parameters ? "params" : "null") +
         ")");
    if (IsEqualGUID(iid, __uuidof(IAudioEndpointVolume)))
      return handOut<EndpointVolume>(kActivate, reinterpret_cast<IAudioEndpointVolume**>(out));
    if (IsEqualGUID(iid, __uuidof(IAudioSessionManager)))
      return handOut<SessionManager>(kActivate, reinterpret_cast<IAudioSessionManager**>(out));
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore**) override {
    return unexpected("OpenPropertyStore");
  }
  HRESULT STDMETHODCALLTYPE GetId(LPWSTR*) override { return unexpected("GetId"); }
  HRESULT STDMETHODCALLTYPE GetState(DWORD*) override { return unexpected("GetState"); }
};

class DeviceEnumerator : public Object<IMMDeviceEnumerator> {
 public:
  DeviceEnumerator() : Object("IMMDeviceEnumerator") {}

  // The flow and role are traced as numbers and don't affect which object or result is given.
  HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow flow, ERole role, IMMDevice** device) override {
    call("GetDefaultAudioEndpoint(" + std::to_string(flow) + ", " + std::to_string(role) + ")");
    return handOut<Device>(kDefaultEndpoint, device);
  }
  HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow, DWORD, IMMDeviceCollection**) override {
    return unexpected("EnumAudioEndpoints");
  }
  HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR, IMMDevice**) override { return unexpected("GetDevice"); }
  HRESULT STDMETHODCALLTYPE RegisterEndpointNotificationCallback(IMMNotificationClient*) override {
    return unexpected("RegisterEndpointNotificationCallback");
  }
  HRESULT STDMETHODCALLTYPE UnregisterEndpointNotificationCallback(IMMNotificationClient*) override {
    return unexpected("UnregisterEndpointNotificationCallback");
  }
};

// Only successful calls are counted, S_FALSE included. After a failure such as RPC_E_CHANGED_MODE,
// a CoUninitialize has nothing to balance and is faulted.
HRESULT WINAPI fakeCoInitialize(LPVOID reserved) {
  record(std::string("CoInitialize(") + (reserved ? "reserved" : "null") + ")");
  const HRESULT hr = platform().coInitializeResult;
  if (SUCCEEDED(hr)) ++platform().comInitializations;
  return hr;
}

// Hands out a DeviceEnumerator for any class, outer, context or interface, and doesn't check that
// CoInitialize came first; all the arguments are only traced.
HRESULT WINAPI fakeCoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* out) {
  record("CoCreateInstance(" + guidName(clsid) + ", " + (outer ? "outer" : "null") + ", " + std::to_string(context) +
         ", " + guidName(iid) + ")");
  return handOut<DeviceEnumerator>(kCreate, reinterpret_cast<IMMDeviceEnumerator**>(out));
}

// Each call must match one counted CoInitialize; an extra one is faulted and the count stays at
// zero.
void WINAPI fakeCoUninitialize() {
  record("CoUninitialize()");
  if (platform().comInitializations == 0)
    fault("CoUninitialize without a CoInitialize to balance");
  else
    --platform().comInitializations;
}

}  // namespace
}  // namespace recording

// Replaced at link time. The SDK declares CoInitialize and its kin dllimport, so
// volumebridge.cpp calls them through import pointers: __imp_Name on x64, and on
// x86 __imp__Name@N, the standard-call name (N: the bytes of its arguments).
// Defining those pointers here binds the library to the fakes: the linker
// then has nothing to take from ole32's import library, and no call reaches
// the real COM. A wrong name leaves the import unresolved: the link fails.
#ifdef _WIN64
#define IMPORT_POINTER(name, argumentBytes) "__imp_" #name
#else
// On x86, CoCreateInstance's five 4-byte arguments give 20, so the symbol is
// "__imp__CoCreateInstance@20". On x64 the byte count is ignored.
#define IMPORT_POINTER(name, argumentBytes) "__imp__" #name "@" #argumentBytes
#endif
extern "C" {
// A data pointer carrying the import symbol's name: the library's indirect call loads it and jumps
// to the fake. CoInitialize's single pointer argument makes 4 bytes, and CoUninitialize takes
// none.
void* importCoInitialize __asm__(IMPORT_POINTER(CoInitialize, 4)) =
    reinterpret_cast<void*>(&recording::fakeCoInitialize);
void* importCoCreateInstance __asm__(IMPORT_POINTER(CoCreateInstance, 20)) =
    reinterpret_cast<void*>(&recording::fakeCoCreateInstance);
void* importCoUninitialize __asm__(IMPORT_POINTER(CoUninitialize, 0)) =
    reinterpret_cast<void*>(&recording::fakeCoUninitialize);
}
