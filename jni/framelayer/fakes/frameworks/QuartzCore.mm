// Fake CALayer: holds what the painter sets, and records each change
// with the thread it ran on.
#import <QuartzCore/QuartzCore.h>

#include "../controls/macos_fakes.h"
#include "fakes_internal.h"

@implementation CALayer

- (id)init {
  self = [super init];
  if (self != nil) {
    macfake::objectMade();
    macfake::recordTouch("init");
  }
  return self;
}

- (void)dealloc {
  [contents_ release];
  macfake::objectGone();
  [super dealloc];
}

- (BOOL)isHidden {
  return hidden_;
}

- (void)setHidden:(BOOL)hidden {
  macfake::recordTouch("setHidden:");
  hidden_ = hidden;
}

- (id)contents {
  return contents_;
}

- (void)setContents:(id)contents {
  macfake::recordTouch("setContents:");
  [contents retain];
  [contents_ release];
  contents_ = contents;
}

- (CGRect)frame {
  return frame_;
}

- (void)setFrame:(CGRect)frame {
  macfake::recordTouch("setFrame:");
  frame_ = frame;
}

@end
