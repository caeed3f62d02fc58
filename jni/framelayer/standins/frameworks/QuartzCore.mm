// Stand-in CALayer: holds what the painter sets, and records each change
// with the thread it ran on.
#import <QuartzCore/QuartzCore.h>

#include "../controls/macos_standins.h"
#include "standins_internal.h"

@implementation CALayer

- (id)init {
  self = [super init];
  if (self != nil) {
    macstandin::objectMade();
    macstandin::recordTouch("init");
  }
  return self;
}

- (void)dealloc {
  [contents_ release];
  macstandin::objectGone();
  [super dealloc];
}

- (BOOL)isHidden {
  return hidden_;
}

- (void)setHidden:(BOOL)hidden {
  macstandin::recordTouch("setHidden:");
  hidden_ = hidden;
}

- (id)contents {
  return contents_;
}

- (void)setContents:(id)contents {
  macstandin::recordTouch("setContents:");
  [contents retain];
  [contents_ release];
  contents_ = contents;
}

- (CGRect)frame {
  return frame_;
}

- (void)setFrame:(CGRect)frame {
  macstandin::recordTouch("setFrame:");
  frame_ = frame;
}

@end
