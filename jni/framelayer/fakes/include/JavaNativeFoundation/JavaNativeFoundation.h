// The part of JavaNativeFoundation the macOS painter uses, declared once for
// the Mac build's SDK and for these fakes, which implement it over GNUstep;
// here a thread of its own plays the main thread (controls/macos_fakes.h).
#pragma once

#include "../../../mac-cross/sdk/toplevel/System/Library/Frameworks/JavaNativeFoundation.framework/Headers/JavaNativeFoundation.h"
