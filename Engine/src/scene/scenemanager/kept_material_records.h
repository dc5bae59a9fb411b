#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <yaml-cpp/yaml.h>

// What a scene file said of a material that the scene could not take in: the program it named
// when the scene has no program of that name, and the uniform records of inputs that the
// material's program lacks (its stage files are missing or do not compile, say). Saving writes
// them back, so that opening and saving such a scene loses none of it, for as long as the
// material keeps the program it was read with; giving it another program forgets them.
//
// Records are filed by material uid, which is never reused, so a record of a material that is
// gone is never found for another one.
class KeptMaterialRecords {
 public:
  struct Record {
    // The program the material was given when it was read.
    uint64_t program_uid = 0;
    // The program name the file gave; empty when a program of that name was found.
    std::string shader_name;
    // Uniform records by input name, in file order.
    std::vector<std::pair<std::string, YAML::Node>> uniforms;
  };

  // Files `record` for the material, in place of an earlier one.
  void Keep(uint64_t material_uid, Record record) { records_[material_uid] = std::move(record); }

  // The record of the material while it still has the program it was read with; null otherwise.
  const Record* Find(uint64_t material_uid, uint64_t program_uid) const {
    const auto it = records_.find(material_uid);
    if (it == records_.end() || it->second.program_uid != program_uid) return nullptr;
    return &it->second;
  }

  void Clear() { records_.clear(); }

 private:
  std::map<uint64_t, Record> records_;
};
