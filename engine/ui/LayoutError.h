#pragma once

#include <string>

namespace engine::ui {

// One problem in a layout file: the file, the node path inside the layout
// (names from the layout's root; empty for the file as a whole) and what is wrong.
struct LayoutError {
    std::string file;
    std::string nodePath;
    std::string message;

    std::string ToString() const {
        return file + ": " + (nodePath.empty() ? std::string() : nodePath + ": ") + message;
    }
};

}  // namespace engine::ui
