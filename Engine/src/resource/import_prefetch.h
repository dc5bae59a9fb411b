#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "resource/import_helper.h"

// The helper imports of one scene load, run side by side before the load's own import calls,
// which then take the finished results one by one in their usual order (and log as usual).
//
// While an ImportPrefetch lives, ImportPrefetch::Take hands out its finished jobs by request kind
// and label (the file's path), each once; what nobody took is dropped with it. Only one lives at
// a time (a scene load is not re-entered); GUI thread only.
class ImportPrefetch {
 public:
  // Runs every job at once through ImportHelper::Run (jobs of the same kind and label run once);
  // a batch job's files are then kept one by one (AnswerSink::TakeParts).
  explicit ImportPrefetch(std::vector<ImportHelper::Job> jobs);
  ~ImportPrefetch();
  ImportPrefetch(const ImportPrefetch&) = delete;
  ImportPrefetch& operator=(const ImportPrefetch&) = delete;

  // The finished job of that kind and label, taken out; null when no prefetch holds one.
  static std::unique_ptr<ImportHelper::Job> Take(const std::string& kind,
                                                 const std::string& label);

 private:
  std::map<std::pair<std::string, std::string>, std::unique_ptr<ImportHelper::Job>> finished_;
  ImportPrefetch* previous_ = nullptr;
};
