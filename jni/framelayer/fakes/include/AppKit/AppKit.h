// The part of AppKit the macOS painter uses, declared once for the Mac
// build's SDK and for these fakes, which implement it over GNUstep.
#pragma once

#include "../../../mac-cross/sdk/common/System/Library/Frameworks/AppKit.framework/Headers/AppKit.h"
