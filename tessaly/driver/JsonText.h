#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace tessaly {

// The run's JSON files (the summary, the checkpoint) carry names, which are
// bytes, while JSON carries UTF-8 only: a byte that is no part of UTF-8 (a
// Latin-1 file name) is written as U+FFFD, so that the file stays valid.
std::string jsonText(const nlohmann::ordered_json& json, int indent = -1);

// `bytes` as jsonText writes them and reads back.
std::string asJsonWrites(const std::string& bytes);

} // namespace tessaly
