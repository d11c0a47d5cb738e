// Files the game keeps in its data folder (the cached catalogue and icon bundle). A file is
// replaced by writing a temporary file beside it and renaming it over the old one, so that a
// crash or a full disk half-way never leaves a half-written file: the old one stays whole until
// the new one is complete.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ds {

// For tests: called after each chunk is written with the bytes written so far; answering false
// fails the write there, as a full disk would.
using WriteProbe = std::function<bool(size_t written)>;

// Replaces `file` with `bytes`; false with the reason when it could not, the old file untouched.
bool writeFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes, std::string& error,
                         const WriteProbe& probe = {});

// Removes what replacements of `file` left beside it when their process died before renaming
// them into place: the temporary files writeFileAtomically names after `file`, written by a
// process that is no longer running. Nothing else is touched, not even this name's temporary
// files of a live process (another copy of the game may be writing them). The names removed.
std::vector<std::filesystem::path> removeLeftoverParts(const std::filesystem::path& file);

// The whole file, when it exists and holds at most `maxBytes`.
std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& file, size_t maxBytes,
                                                  std::string& error);

// `relative` under `folder`, or nothing when it would lead out of it (an absolute path, "..").
std::optional<std::filesystem::path> pathInside(const std::filesystem::path& folder, std::string_view relative);

}  // namespace ds
