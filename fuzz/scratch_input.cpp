/*
 * Creates the folder in the constructor and deletes it in the destructor. mkdtemp replaces the X's
 * inside folder_ itself, so File() is valid only afterwards.
 */
#include "scratch_input.h"

#include <stdlib.h>

#include <fstream>

#include "files/delete_folder.h"
#include "files/temp_folder.h"

namespace qb6::fuzz {

ScratchInput::ScratchInput(const uint8_t* data, size_t size) : folder_("/dev/shm/qb6-fuzz-XXXXXX") {
    if (::mkdtemp(folder_.data()) == nullptr) {
        // Starts from a fresh template, since a failed mkdtemp may have altered the old one.
        folder_ = files::GetTempFolder() + "qb6-fuzz-XXXXXX";
        if (::mkdtemp(folder_.data()) == nullptr) std::abort();
    }
    std::ofstream(File(), std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

ScratchInput::~ScratchInput() {
    files::DeleteFolder(folder_);
}

}  // namespace qb6::fuzz
