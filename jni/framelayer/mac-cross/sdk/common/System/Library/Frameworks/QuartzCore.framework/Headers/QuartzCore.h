// Stand-in: the part of Core Animation the macOS painter uses.
#pragma once

#import <QuartzCore/CALayer.h>
