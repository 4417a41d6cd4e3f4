#pragma once
// One fuzz input written as a report file into a fresh folder of its own (in memory where the
// system offers it), the folder removed with everything in it when the input is done.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qb6::fuzz {

class ScratchInput {
  public:
    ScratchInput(const uint8_t* data, size_t size);
    ~ScratchInput();
    ScratchInput(const ScratchInput&) = delete;
    ScratchInput& operator=(const ScratchInput&) = delete;

    const std::string& Folder() const { return folder_; }
    // The input's bytes as the file "input.qb6" in the folder.
    std::string File() const { return folder_ + "/input.qb6"; }

  private:
    std::string folder_;
};

}  // namespace qb6::fuzz
