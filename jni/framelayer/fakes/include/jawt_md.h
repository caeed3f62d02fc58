// A fake of the JDK's macOS jawt_md.h: the drawing-surface info's
// platformInfo is an object conforming to JAWT_SurfaceLayers, whose layer
// holds the component's Core Animation layer.
#pragma once

#include <jawt.h>
#import <QuartzCore/QuartzCore.h>

@protocol JAWT_SurfaceLayers
- (CALayer*)layer;
- (void)setLayer:(CALayer*)layer;  // retained
@end
