// Stand-in: Core Animation's CALayer, with the properties the macOS painter
// sets. Only declares; the framework's library is QuartzCore.tbd beside this
// folder.
#pragma once

#import <Foundation/Foundation.h>
#include <CoreGraphics/CoreGraphics.h>

@interface CALayer : NSObject
- (id)init;
- (BOOL)isHidden;
- (void)setHidden:(BOOL)hidden;
- (id)contents;
- (void)setContents:(id)contents;
- (CGRect)frame;
- (void)setFrame:(CGRect)frame;
@end
