#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace florwash {

// One fact about a file, for florwash info: a row of the aligned block (its
// label and text) and a member of the JSON object (its key and typed value).
// A fact without a label shows in JSON only, one without a key in the block
// only.
struct Fact {
    std::string label;
    std::string text;
    std::string key;
    std::variant<std::string, std::int64_t, bool> value;
};

// What info says of one file, found from its headers alone: no pixel is
// decoded or allocated, so a forged header answers at once.
struct FileFacts {
    std::string path;
    std::vector<Fact> facts;
    bool reads = false;  // the tool can read it (the complete reader, PNG, JPEG)
    std::string reason;  // why not, or a warning when it reads
};

FileFacts GatherFileFacts(const std::string& path);

// The one-line JSON object info --json prints for file (without the newline).
std::string FileFactsJson(const FileFacts& file);

}  // namespace florwash
