// Fake: Core Animation's CALayer, with the properties the macOS painter
// sets. Every change, and the layer's creation, is recorded with whether it
// ran on the main thread (see jni/framelayer/fakes/controls/macos_fakes.h).
#pragma once

#import <Foundation/Foundation.h>
#include <CoreGraphics/CoreGraphics.h>

@interface CALayer : NSObject {
 @private
  BOOL hidden_;
  id contents_;
  CGRect frame_;
}
- (id)init;
- (BOOL)isHidden;
- (void)setHidden:(BOOL)hidden;
- (id)contents;
- (void)setContents:(id)contents;  // retained, as Core Animation does
- (CGRect)frame;
- (void)setFrame:(CGRect)frame;
@end
