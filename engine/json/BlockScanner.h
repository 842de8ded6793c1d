#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/json/JsonScan.h"

namespace engine::json {

// ScanJson's one pass over an object or array, 64 bytes at a time (the approach of the vectorised
// JSON validators): each block is loaded once, its UTF-8 checked by table lookups, its bytes
// classed into bit masks (JsonBlock.h); escapes and quoted regions come from those masks by carries
// and a prefix XOR, and the grammar from the masks of the tokens outside strings: which token may
// follow which is checked for the whole block in a few bit operations, leaving only the brackets
// (for the nesting, the cap and whether a comma or colon lies in an object), numbers and literals
// and escapes to be read one at a time.
class BlockScanner {
public:
    // The instruction sets it is built for; each is chosen only where the processor has it.
    enum class Isa { Ssse3, Avx2, Best };

    static bool Supported(Isa isa);

    // ScanJson's answer for a text whose first byte other than a space opens an object or an array
    // (same contract), with the given instruction set (which must be Supported).
    static bool Scan(std::string_view text, size_t maxDepth, std::vector<ElementSpan>* elements, Isa isa);
};

}  // namespace engine::json
