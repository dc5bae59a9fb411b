#pragma once

#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cmath>

// Comparisons of vectors and matrices within an absolute tolerance per entry, for
// EXPECT_TRUE / ASSERT_TRUE. An entry is near when |actual - expected| <= tolerance, the
// difference taken in double precision as EXPECT_NEAR takes it (so a NaN is never near). A
// failure names the first entry that differs and shows both values.

inline double EntryDistance(float actual, float expected) {
  return std::abs(static_cast<double>(actual) - static_cast<double>(expected));
}

inline ::testing::AssertionResult VectorsNear(const glm::vec3& actual, const glm::vec3& expected,
                                              float tolerance) {
  for (int i = 0; i < 3; ++i)
    if (!(EntryDistance(actual[i], expected[i]) <= tolerance))
      return ::testing::AssertionFailure()
             << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
             << expected.x << ", " << expected.y << ", " << expected.z << "): entry " << i
             << " differs by " << EntryDistance(actual[i], expected[i]) << ", more than "
             << tolerance;
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult MatricesNear(const glm::mat4& actual, const glm::mat4& expected,
                                               float tolerance) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (!(EntryDistance(actual[c][r], expected[c][r]) <= tolerance))
        return ::testing::AssertionFailure()
               << "entry [" << c << "][" << r << "] is " << actual[c][r] << ", expected "
               << expected[c][r] << " (within " << tolerance << ")";
  return ::testing::AssertionSuccess();
}
