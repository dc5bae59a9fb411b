/*
 * Runs a scene load's helper jobs once, up front, and holds each finished job by request kind and
 * label until an import call takes it. Building one makes it the current prefetch and destroying
 * it restores the one before, so Take searches the newest first and removes what it hands out.
 */
#include "resource/import_prefetch.h"

#include <set>

namespace {
ImportPrefetch* current = nullptr;
}  // namespace

ImportPrefetch::ImportPrefetch(std::vector<ImportHelper::Job> jobs) {
  std::set<std::pair<std::string, std::string>> seen;
  std::vector<ImportHelper::Job> unique;
  for (ImportHelper::Job& job : jobs)
    if (seen.emplace(job.request.kind, job.label).second) unique.push_back(std::move(job));
  ImportHelper::Run(unique);
  const auto keep = [this](ImportHelper::Job& job) {
    auto key = std::make_pair(job.request.kind, job.label);
    // A later part under the same key replaces an earlier one.
    finished_[std::move(key)] = std::make_unique<ImportHelper::Job>(std::move(job));
  };
  // A batch's outcome is kept file by file, as if each had run alone.
  for (ImportHelper::Job& job : unique) {
    std::vector<ImportHelper::Job> parts;
    if (job.sink == nullptr || !job.sink->TakeParts(job.failure, &parts)) {
      keep(job);
      continue;
    }
    for (ImportHelper::Job& part : parts) keep(part);
  }
  previous_ = current;
  current = this;
}

ImportPrefetch::~ImportPrefetch() { current = previous_; }

std::unique_ptr<ImportHelper::Job> ImportPrefetch::Take(const std::string& kind,
                                                        const std::string& label) {
  for (ImportPrefetch* prefetch = current; prefetch != nullptr; prefetch = prefetch->previous_) {
    const auto found = prefetch->finished_.find({kind, label});
    if (found == prefetch->finished_.end()) continue;
    std::unique_ptr<ImportHelper::Job> job = std::move(found->second);
    prefetch->finished_.erase(found);
    return job;
  }
  return nullptr;
}
