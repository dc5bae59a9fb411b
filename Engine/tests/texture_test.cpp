/*
 * Tests that Texture copies width × height × 4 RGBA bytes at construction, first row first. The
 * tests also check that the copy no longer follows the caller's buffer, that it reports itself as
 * a texture asset at version 0 with no source, and that a 0 × 0 image holds no bytes.
 */
#include "resource/texture.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TextureTest, HoldsExactlyTheGivenBytesFirstRowFirst) {
  // Row 0: red, green; row 1: blue, half-transparent white.
  std::vector<unsigned char> rgba = {255, 0, 0,   255, 0,   255, 0,   255,
                                     0,   0, 255, 255, 255, 255, 255, 128};
  Texture texture("checker", 2, 2, rgba.data());
  const std::vector<unsigned char> expected = rgba;
  rgba.assign(rgba.size(), 7);  // the texture keeps its own copy

  EXPECT_EQ(texture.GetWidth(), 2u);
  EXPECT_EQ(texture.GetHeight(), 2u);
  ASSERT_EQ(texture.GetPixelsSize(), 16u);
  // Compared against the saved copy, because the caller's buffer was overwritten with 7s above.
  EXPECT_EQ(std::vector<unsigned char>(texture.GetPixels(), texture.GetPixels() + 16), expected);
}

TEST(TextureTest, NonSquareSizeCoversWidthTimesHeightTimesFour) {
  std::vector<unsigned char> rgba(3 * 1 * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(i);
  Texture texture("row", 3, 1, rgba.data());
  ASSERT_EQ(texture.GetPixelsSize(), 12u);
  // Byte i was set to i, so index 11 shows the bytes are stored in the given order up to the end.
  EXPECT_EQ(texture.GetPixels()[11], 11);
}

TEST(TextureTest, IsAnUnchangingAssetAtVersionZero) {
  const unsigned char pixel[4] = {1, 2, 3, 4};
  Texture texture("t", 1, 1, pixel);
  EXPECT_EQ(texture.GetType(), AssetType::Texture);
  EXPECT_EQ(texture.GetVersion(), 0u);
  EXPECT_EQ(texture.GetSource(), nullptr);
}

TEST(TextureTest, EmptyImageHoldsNoBytes) {
  // With zero size, a null pixel pointer is accepted and no bytes are read.
  Texture texture("empty", 0, 0, nullptr);
  EXPECT_EQ(texture.GetPixelsSize(), 0u);
}
