#pragma once

#include <clocale>
#include <string>

// Switches one locale category of the process to the first installed locale that writes
// numbers with a decimal comma, and restores the previous locale when it goes out of scope.
// scripts/setup.sh generates de_DE.UTF-8, so the suite always has one to switch to.
class DecimalCommaLocale {
 public:
  explicit DecimalCommaLocale(int category) : category_(category) {
    previous_ = std::setlocale(category_, nullptr);
    const char* const names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    for (const char* name : names)
      if ((chosen_ = std::setlocale(category_, name)) != nullptr) break;
  }
  ~DecimalCommaLocale() { std::setlocale(category_, previous_.c_str()); }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  // The locale switched to, or null when none is installed (the previous one is kept).
  const char* Chosen() const { return chosen_; }

  static constexpr const char* kMissing =
      "no locale with a decimal comma installed; scripts/setup.sh generates de_DE.UTF-8";

 private:
  int category_;
  std::string previous_;
  const char* chosen_ = nullptr;
};
