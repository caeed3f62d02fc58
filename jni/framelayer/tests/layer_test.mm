// What a paint shows: the image made from the frame, and the layer's states.
#include "framelayer_fixture.h"

#include <climits>
#include <cstdint>

namespace {

using macfake::ImageInfo;
using macfake::Rgba;

struct Seen {
  size_t x, y;
  Rgba colour;
};

struct FrameCase {
  const char* name;
  jint pixelFormat, width, height;
  std::vector<jbyte> bytes;
  size_t bitsPerPixel, bytesPerRow;
  CGBitmapInfo bitmapInfo;
  size_t copied;  // leading bytes of the array that the image holds
  std::vector<Seen> seen;
};

std::vector<jbyte> counting(int n) {
  std::vector<jbyte> bytes;
  for (int i = 0; i < n; ++i) bytes.push_back(jbyte(i));
  return bytes;
}

TEST_F(FrameLayerTest, FramesShowTheColoursOfTheirLayout) {
  const CGBitmapInfo kBgrx = 0x2006;
  const jbyte kFF = jbyte(255), kX = jbyte(0xA5);  // kX: a fourth byte, never alpha
  const std::vector<Seen> kExampleSeen = {
      {0, 0, {255, 0, 0, 255}}, {1, 0, {0, 255, 0, 255}}, {0, 1, {0, 0, 255, 255}}, {1, 1, {10, 20, 30, 255}}};
  const FrameCase cases[] = {
      {"code 1 is red, green, blue", 1, 2, 1, {10, 20, 30, 40, 50, 60}, 24, 6, 0, 6,
       {{0, 0, {10, 20, 30, 255}}, {1, 0, {40, 50, 60, 255}}}},
      {"code 2 is blue, green, red, and the fourth byte is not alpha", 2, 1, 1, {10, 20, 30, 40}, 32, 4, kBgrx, 4,
       {{0, 0, {30, 20, 10, 255}}}},
      {"the first bytes are the top row", 1, 1, 2, {1, 2, 3, 4, 5, 6}, 24, 3, 0, 6,
       {{0, 0, {1, 2, 3, 255}}, {0, 1, {4, 5, 6, 255}}}},
      {"code 1 rows follow with no gap", 1, 3, 2, counting(18), 24, 9, 0, 18,
       {{2, 0, {6, 7, 8, 255}}, {0, 1, {9, 10, 11, 255}}}},
      {"code 2 rows follow with no gap", 2, 2, 2, counting(16), 32, 8, kBgrx, 16,
       {{1, 0, {6, 5, 4, 255}}, {0, 1, {10, 9, 8, 255}}}},
      {"only the frame's leading bytes are copied", 1, 1, 1, {7, 8, 9, 100, 101}, 24, 3, 0, 3,
       {{0, 0, {7, 8, 9, 255}}}},
      // The 2 x 2 example of framelayer.md, byte for byte: red and
      // green on top, blue and (10, 20, 30) below.
      {"the page's 2 x 2 example, code 1", 1, 2, 2, {kFF, 0, 0, 0, kFF, 0, 0, 0, kFF, 10, 20, 30}, 24, 6, 0, 12,
       kExampleSeen},
      {"the page's 2 x 2 example, code 2", 2, 2, 2,
       {0, 0, kFF, kX, 0, kFF, 0, kX, kFF, 0, 0, kX, 30, 20, 10, kX}, 32, 8, kBgrx, 16, kExampleSeen},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    paint(fake.byteArray(c.bytes), c.width, c.height, c.pixelFormat);

    ImageInfo image;
    ASSERT_TRUE(macfake::imageInfo([layer() contents], &image));
    EXPECT_EQ(image.width, size_t(c.width));
    EXPECT_EQ(image.height, size_t(c.height));
    EXPECT_EQ(image.bitsPerComponent, 8u);
    EXPECT_EQ(image.bitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(image.bytesPerRow, c.bytesPerRow);
    EXPECT_EQ(image.bitmapInfo, c.bitmapInfo);
    EXPECT_TRUE(image.deviceRgb);
    EXPECT_FALSE(image.hasDecode);
    EXPECT_TRUE(image.interpolates);
    EXPECT_EQ(image.intent, kCGRenderingIntentDefault);
    EXPECT_EQ(image.data, std::vector<uint8_t>(c.bytes.begin(), c.bytes.begin() + c.copied));
    for (const Seen& s : c.seen) {
      Rgba colour;
      ASSERT_TRUE(macfake::pixel([layer() contents], s.x, s.y, &colour));
      EXPECT_EQ(colour, s.colour) << "at " << s.x << ", " << s.y;
    }
  }
}

TEST_F(FrameLayerTest, TheFirstPaintMakesTheLayerAndShowsTheFrameInTheDestination) {
  ASSERT_EQ(layer(), nil);
  paint(fake.byteArray(640 * 480 * 4), 640, 480, 2, CGRectMake(10, 20, 320, 240));

  CALayer* shown = layer();
  ASSERT_NE(shown, nil);
  EXPECT_FALSE([shown isHidden]);
  EXPECT_EQ([shown frame], CGRectMake(10.0, 20.0, 320.0, 240.0));
  ImageInfo image;
  ASSERT_TRUE(macfake::imageInfo([shown contents], &image));
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 480u);
  EXPECT_EQ([shown retainCount], 1u) << "the surface-layers object alone holds the layer";
  EXPECT_EQ(frameworks.mainThreadRuns, 1);
  EXPECT_EQ(layerChanges(), (std::vector<std::string>{"init", "setLayer:", "setHidden:", "setContents:", "setFrame:"}));
}

// The first parameter only holds an argument slot: whatever it holds, a
// paint takes the same steps and shows the same frame.
TEST_F(FrameLayerTest, TheFirstParameterHasNoEffectWhateverItHolds) {
  const jint values[] = {0x5A5A5A5A, 0, 1, -1, INT_MIN, INT_MAX};
  const std::vector<jbyte> bytes = {10, 20, 30, 40, 50, 60};
  std::vector<std::string> firstCalls;
  for (jint value : values) {
    SCOPED_TRACE(value);
    resetJawt();
    fake.calls.clear();
    MacCameraSurfaceNatives::get().macNativePaint(fake.env(), component, value, fake.byteArray(bytes), 2, 1, 1, 5, 6, 7,
                                                  8);
    EXPECT_EQ(journal, kPaintSteps);
    if (firstCalls.empty()) firstCalls = fake.calls;
    EXPECT_EQ(fake.calls, firstCalls);
    ASSERT_NE(layer(), nil);
    EXPECT_FALSE([layer() isHidden]);
    EXPECT_EQ([layer() frame], CGRectMake(5, 6, 7, 8));
    ImageInfo image;
    ASSERT_TRUE(macfake::imageInfo([layer() contents], &image));
    EXPECT_EQ(image.data, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
}

TEST_F(FrameLayerTest, HidingBeforeAnyPaintMakesNoLayer) {
  hide();
  EXPECT_EQ(layer(), nil);
  EXPECT_EQ(frameworks.mainThreadRuns, 1);
  EXPECT_TRUE(layerChanges().empty());
}

TEST_F(FrameLayerTest, APaintAfterHidingShowsTheSameLayerAgainWithTheNewFrame) {
  paint(fake.byteArray({1, 2, 3}), 1, 1, 1, CGRectMake(0, 0, 10, 10));
  CALayer* first = layer();
  id firstImage = [first contents];

  hide();
  EXPECT_TRUE([first isHidden]);
  EXPECT_EQ([first contents], firstImage);
  EXPECT_EQ([first frame], CGRectMake(0, 0, 10, 10));

  paint(fake.byteArray({4, 5, 6}), 1, 1, 1, CGRectMake(5, 6, 7, 8));
  EXPECT_EQ(layer(), first);
  EXPECT_FALSE([first isHidden]);
  EXPECT_EQ([first frame], CGRectMake(5, 6, 7, 8));
  Rgba colour;
  ASSERT_TRUE(macfake::pixel([first contents], 0, 0, &colour));
  EXPECT_EQ(colour, (Rgba{4, 5, 6, 255}));
}

TEST_F(FrameLayerTest, OtherCodesOnlyMakeAndShowTheLayer) {
  paint(fake.byteArray(16), 2, 2, 0, CGRectMake(1, 2, 3, 4));
  ASSERT_NE(layer(), nil);
  EXPECT_FALSE([layer() isHidden]);
  EXPECT_EQ([layer() contents], nil);
  EXPECT_EQ([layer() frame], CGRectMake(0, 0, 0, 0));
  EXPECT_EQ(macfake::liveObjects(), 1) << "a layer, and no image";

  paint(fake.byteArray({1, 2, 3}), 1, 1, 1, CGRectMake(5, 6, 7, 8));
  id image = [layer() contents];
  for (jint code : {3, 0}) {
    SCOPED_TRACE(code);
    hide();
    paint(fake.byteArray(16), 2, 2, code, CGRectMake(1, 2, 3, 4));
    EXPECT_FALSE([layer() isHidden]);
    EXPECT_EQ([layer() contents], image);
    EXPECT_EQ([layer() frame], CGRectMake(5, 6, 7, 8));
  }
}

// Sizes the frame cannot have, an array that does not hold it, or no array
// at all: the layer is shown as for an unknown code, and no byte is read
// from the array. (Without the array's elements nothing is shown:
// FrameLayerCallTest.WithoutTheArraysElementsAPaintLeavesTheLayerAsItWas.)
TEST_F(FrameLayerTest, NothingIsCopiedThatIsNotAllInTheArray) {
  struct Case {
    const char* name;
    jint width, height, pixelFormat;
    jsize length;
    bool nullArray = false;
  };
  const Case cases[] = {
      {"zero width", 0, 1, 1, 16},
      {"negative height", 1, -1, 2, 16},
      {"both sizes negative", -2, -2, 1, 16},
      {"width times height beyond 32 bits", 65536, 65536, 1, 16},
      {"times bytes per pixel beyond 32 bits, wrapping to the array's length", 65536, 21846, 1, 131072},
      {"an array one byte short", 2, 2, 1, 11},
      {"an array one byte short, code 2", 2, 1, 2, 7},
      {"a null array, which JNI is not handed", 1, 1, 1, 0, true},
  };
  paint(fake.byteArray({1, 2, 3}), 1, 1, 1, CGRectMake(5, 6, 7, 8));
  id image = [layer() contents];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hide();
    paint(c.nullArray ? nullptr : fake.byteArray(c.length, 9), c.width, c.height, c.pixelFormat,
          CGRectMake(1, 2, 3, 4));
    EXPECT_FALSE([layer() isHidden]);
    EXPECT_EQ([layer() contents], image);
    EXPECT_EQ([layer() frame], CGRectMake(5, 6, 7, 8));
    EXPECT_FALSE(fake.pending());
  }
}

TEST_F(FrameLayerTest, ACopyThatCannotBeMadeLeavesTheLayerWithoutContents) {
  frameworks.failDataCreate = true;
  paint(fake.byteArray({1, 2, 3}), 1, 1, 1, CGRectMake(5, 6, 7, 8));
  EXPECT_FALSE([layer() isHidden]);
  EXPECT_EQ([layer() contents], nil);
  EXPECT_EQ([layer() frame], CGRectMake(5, 6, 7, 8));
  EXPECT_FALSE(fake.pending());
}

}  // namespace
