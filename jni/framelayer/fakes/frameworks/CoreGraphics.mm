// Fake Core Foundation data objects and Core Graphics images. Each
// object is an Objective-C object counted while alive; an image keeps its
// colour space and provider, a provider its data object, as Core Graphics
// does. Pixels are decoded from the image's bytes only when a test asks.
#import <Foundation/Foundation.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>

#include "../controls/macos_fakes.h"
#include "fakes_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

@interface LWObject : NSObject
@end

@implementation LWObject
- (id)init {
  self = [super init];
  if (self != nil) macfake::objectMade();
  return self;
}
- (void)dealloc {
  macfake::objectGone();
  [super dealloc];
}
@end

@interface LWData : LWObject {
 @public
  UInt8* bytes_;
  CFIndex length_;
}
@end

@implementation LWData
- (void)dealloc {
  std::free(bytes_);
  [super dealloc];
}
@end

@interface LWColorSpace : LWObject
@end

@implementation LWColorSpace
@end

@interface LWDataProvider : LWObject {
 @public
  LWData* data_;
}
@end

@implementation LWDataProvider
- (void)dealloc {
  [data_ release];
  [super dealloc];
}
@end

@interface LWImage : LWObject {
 @public
  size_t width_, height_, bitsPerComponent_, bitsPerPixel_, bytesPerRow_;
  CGBitmapInfo bitmapInfo_;
  LWColorSpace* space_;
  LWDataProvider* provider_;
  bool hasDecode_;
  bool interpolates_;
  CGColorRenderingIntent intent_;
}
@end

@implementation LWImage
- (void)dealloc {
  [provider_ release];
  [space_ release];
  [super dealloc];
}
@end

namespace {

id object(CFTypeRef ref) { return (id)const_cast<void*>(ref); }

}  // namespace

extern "C" {

const CFAllocatorRef kCFAllocatorDefault = nullptr;

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
  if (macfake::frameworks().failDataCreate || length < 0 || (bytes == nullptr && length > 0)) {
    return nullptr;
  }
  LWData* data = [[LWData alloc] init];
  data->bytes_ = static_cast<UInt8*>(std::malloc(length > 0 ? size_t(length) : 1));
  if (length > 0) std::memcpy(data->bytes_, bytes, size_t(length));
  data->length_ = length;
  return (CFDataRef)data;
}

const UInt8* CFDataGetBytePtr(CFDataRef data) { return ((LWData*)object(data))->bytes_; }

CFIndex CFDataGetLength(CFDataRef data) { return ((LWData*)object(data))->length_; }

CFTypeRef CFRetain(CFTypeRef ref) {
  [object(ref) retain];
  return ref;
}

void CFRelease(CFTypeRef ref) {
  if (ref == nullptr) {
    std::fputs("fake CFRelease: null\n", stderr);
    std::abort();
  }
  [object(ref) release];
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void) { return (CGColorSpaceRef)[[LWColorSpace alloc] init]; }

void CGColorSpaceRelease(CGColorSpaceRef space) { [(id)space release]; }

CGDataProviderRef CGDataProviderCreateWithCFData(CFDataRef data) {
  if (data == nullptr) return nullptr;
  LWDataProvider* provider = [[LWDataProvider alloc] init];
  provider->data_ = [(LWData*)object(data) retain];
  return (CGDataProviderRef)provider;
}

void CGDataProviderRelease(CGDataProviderRef provider) { [(id)provider release]; }

CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat* decode, bool shouldInterpolate,
                         CGColorRenderingIntent intent) {
  if (space == nullptr || provider == nullptr || width == 0 || height == 0 || bitsPerComponent == 0 ||
      bitsPerPixel < bitsPerComponent || bytesPerRow < (width * bitsPerPixel + 7) / 8) {
    return nullptr;
  }
  LWImage* image = [[LWImage alloc] init];
  image->width_ = width;
  image->height_ = height;
  image->bitsPerComponent_ = bitsPerComponent;
  image->bitsPerPixel_ = bitsPerPixel;
  image->bytesPerRow_ = bytesPerRow;
  image->bitmapInfo_ = bitmapInfo;
  image->space_ = [(LWColorSpace*)space retain];
  image->provider_ = [(LWDataProvider*)provider retain];
  image->hasDecode_ = decode != nullptr;
  image->interpolates_ = shouldInterpolate;
  image->intent_ = intent;
  return (CGImageRef)image;
}

void CGImageRelease(CGImageRef image) { [(id)image release]; }

}  // extern "C"

namespace macfake {

bool imageInfo(id contents, ImageInfo* info) {
  if (![contents isKindOfClass:[LWImage class]]) return false;
  LWImage* image = contents;
  LWData* data = image->provider_->data_;
  *info = ImageInfo{image->width_,
                    image->height_,
                    image->bitsPerComponent_,
                    image->bitsPerPixel_,
                    image->bytesPerRow_,
                    image->bitmapInfo_,
                    [image->space_ isKindOfClass:[LWColorSpace class]] == YES,
                    image->hasDecode_,
                    image->interpolates_,
                    image->intent_,
                    std::vector<uint8_t>(data->bytes_, data->bytes_ + data->length_)};
  return true;
}

bool pixel(id contents, size_t x, size_t y, Rgba* out) {
  if (![contents isKindOfClass:[LWImage class]]) return false;
  LWImage* image = contents;
  if (x >= image->width_ || y >= image->height_ || image->bitsPerComponent_ != 8) return false;

  const CGBitmapInfo info = image->bitmapInfo_;
  const uint32_t alpha = info & kCGBitmapAlphaInfoMask;
  if ((info & kCGBitmapFloatComponents) != 0 || alpha > kCGImageAlphaNoneSkipFirst) return false;
  const size_t bytesPerPixel = alpha == kCGImageAlphaNone ? 3 : 4;
  if (image->bitsPerPixel_ != bytesPerPixel * 8) return false;

  LWData* data = image->provider_->data_;
  const size_t offset = y * image->bytesPerRow_ + x * bytesPerPixel;
  if (offset + bytesPerPixel > size_t(data->length_)) return false;
  uint8_t c[4] = {};
  std::memcpy(c, data->bytes_ + offset, bytesPerPixel);

  // The components run from the most significant end of the pixel word; in
  // a little-endian word that end is last in memory.
  switch (info & kCGBitmapByteOrderMask) {
    case kCGBitmapByteOrderDefault:
      break;
    case kCGBitmapByteOrder32Big:
      if (bytesPerPixel != 4) return false;
      break;
    case kCGBitmapByteOrder32Little:
      if (bytesPerPixel != 4) return false;
      std::reverse(c, c + 4);
      break;
    default:
      return false;
  }

  const bool alphaFirst = alpha == kCGImageAlphaPremultipliedFirst || alpha == kCGImageAlphaFirst ||
                          alpha == kCGImageAlphaNoneSkipFirst;
  const bool opaque = alpha == kCGImageAlphaNone || alpha == kCGImageAlphaNoneSkipFirst ||
                      alpha == kCGImageAlphaNoneSkipLast;
  const uint8_t* rgb = alphaFirst ? c + 1 : c;
  *out = Rgba{rgb[0], rgb[1], rgb[2], opaque ? 255 : (alphaFirst ? c[0] : c[3])};
  return true;
}

}  // namespace macfake
