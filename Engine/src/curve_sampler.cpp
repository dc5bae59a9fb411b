/*
 * Holds the curve-type name tables as function-local statics built on first call; the word-to-type
 * table is derived from the type-to-word one, so a new type needs just one entry.
 */
#include "curve_sampler.h"

std::map<CurveType, std::string> CurveSampler::TypeToString() {
  static const std::map<CurveType, std::string> table = {
      {CurveType::Linear, "Linear"},
      {CurveType::Bezier, "Bezier"},
      {CurveType::BSpline, "BSpline"},
      {CurveType::CatmullRom, "CatmullRom"},
  };
  return table;
}

std::map<std::string, CurveType> CurveSampler::StringToType() {
  static const std::map<std::string, CurveType> table = [] {
    std::map<std::string, CurveType> reverse;
    // Each word is distinct, so emplace drops no entry.
    for (const auto& entry : TypeToString()) reverse.emplace(entry.second, entry.first);
    return reverse;
  }();
  return table;
}
