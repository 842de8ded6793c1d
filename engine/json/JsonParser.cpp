#include "engine/json/JsonParser.h"

#include <bit>
#include <cstdint>
#include <system_error>
#include <thread>

#include "engine/json/DeferredElements.h"
#include "engine/json/DocumentBuilder.h"
#include "engine/json/InSituParse.h"
#include "engine/json/JsonBlock.h"
#include "engine/json/JsonScan.h"
#include "engine/text/Utf8.h"

namespace engine::json {

namespace {

// 1-based line and column (in UTF-8 characters) of a byte offset.
void Locate(std::string_view text, size_t offset, ParseError& error) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    error.line = line;
    error.column = column;
}

// Why `text` cannot be parsed at all, with the offset of the fault (0 for its size); empty when it can.
std::string Refusal(std::string_view text, const ParseLimits& limits, size_t& offset) {
    offset = 0;
    if (text.size() > limits.maxBytes)
        return "document of " + std::to_string(text.size()) + " bytes exceeds the limit of " +
               std::to_string(limits.maxBytes);
    // The stream reads a NUL byte as the end of input; JSON never allows one.
    if (offset = text.find('\0'); offset != std::string_view::npos) return "unexpected NUL byte";
    // Checked here at memory speed rather than character by character in the parser.
    if (offset = engine::text::FirstInvalidUtf8(text); offset != std::string_view::npos)
        return "invalid UTF-8 byte";
    return {};
}

// Parses the text in `buffer`, which ends in kParsePadding NULs, where it stands; on failure
// `offset` and `message` say where and why.
NodePtr ParsePadded(char* buffer, const ParseLimits& limits, size_t& offset, std::string& message) {
    DocumentBuilder builder;
    return ParseInSitu(buffer, builder, limits.maxDepth, false, offset, message);
}

// Whether the text is refused before any parse (size, NUL, UTF-8); the error then names where.
bool Refused(std::string_view text, const ParseLimits& limits, size_t& offset, ParseError& err) {
    std::string refusal = Refusal(text, limits, offset);
    if (refusal.empty()) return false;
    Locate(text, offset, err);
    err.message = std::move(refusal);
    return true;
}

// A comma between two elements of the top-level array in its second half, found without parsing
// by following strings, escapes and nesting, 64 bytes at a time where a block has no backslash;
// npos when the text is no array or none is found. Only the speed depends on it being right:
// ParseHalves checks the halves.
size_t SplitPoint(std::string_view text) {
    constexpr size_t npos = std::string_view::npos;
    const size_t start = text.find_first_not_of(" \t\n\r");
    if (start == npos || text[start] != '[') return npos;
    const size_t half = text.size() / 2;
    long depth = 0;
    bool inString = false, escaped = false;
    auto byteByByte = [&](size_t from, size_t to) {
        for (size_t at = from; at < to; ++at) {
            const char c = text[at];
            if (inString) {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    inString = false;
                continue;
            }
            if (c == '"')
                inString = true;
            else if (c == '[' || c == '{')
                ++depth;
            else if (c == ']' || c == '}')
                --depth;
            else if (c == ',' && depth == 1 && at >= half)
                return at;
        }
        return npos;
    };
    size_t at = start;
    for (; at + 64 <= text.size(); at += 64) {
        const BlockMasks masks = Classify(BaselineBytes::Load(text.data() + at));
        if (masks.backslash || escaped) {
            if (const size_t cut = byteByByte(at, at + 64); cut != npos) return cut;
            continue;
        }
        const uint64_t inStrings = PrefixXorByShifts(masks.quote) ^ (inString ? ~uint64_t{0} : 0);
        inString = (inStrings >> 63) != 0;
        const uint64_t open = masks.open & ~inStrings, close = masks.close & ~inStrings;
        if (at + 64 <= half) {
            depth += std::popcount(open) - std::popcount(close);
            continue;
        }
        for (uint64_t marks = open | close | (masks.comma & ~inStrings); marks; marks &= marks - 1) {
            const uint64_t bit = marks & -marks;
            if (open & bit)
                ++depth;
            else if (close & bit)
                --depth;
            else if (depth == 1 && at + static_cast<size_t>(std::countr_zero(bit)) >= half)
                return at + static_cast<size_t>(std::countr_zero(bit));
        }
    }
    return byteByByte(at, text.size());
}

// `part` made a document of its own between `open` and `close`, parsed in a padded copy.
NodePtr ParsePart(std::string_view open, std::string_view part, std::string_view close,
                  const ParseLimits& limits) {
    std::string buffer;
    buffer.reserve(open.size() + part.size() + close.size() + kParsePadding);
    buffer.append(open).append(part).append(close).append(kParsePadding, '\0');
    size_t offset = 0;
    std::string message;
    return ParsePadded(buffer.data(), limits, offset, message);
}

// A large top-level array parsed as two arrays at once, cut at a comma between its elements, the
// second's elements then appended to the first. nullptr when the text is not split or a half does
// not parse: the caller then parses it whole, which finds and places any error. Two halves that
// parse, neither empty, join into exactly the whole's tree (the whole is then valid too).
NodePtr ParseHalves(std::string_view text, const ParseLimits& limits) {
    if (text.size() < limits.splitFrom) return nullptr;
    const size_t cut = SplitPoint(text);
    if (cut == std::string_view::npos) return nullptr;
    NodePtr tail;
    std::thread helper;
    try {
        helper = std::thread([&] {
            try {
                tail = ParsePart("[", text.substr(cut + 1), "", limits);
            } catch (...) {
                tail = nullptr;  // out of memory: the whole parse on the caller's thread reports it
            }
        });
    } catch (const std::system_error&) {
        return nullptr;  // no thread to be had: parsed whole
    }
    NodePtr head;
    try {
        head = ParsePart("", text.substr(0, cut), "]", limits);
    } catch (...) {
        helper.join();
        throw;
    }
    helper.join();
    if (!head || !tail || !head->IsArray() || head->Count() == 0 || tail->Count() == 0) return nullptr;
    // The head's document keeps the tail's alive through its members.
    for (auto& element : tail->Children()) head->Add(std::move(element));
    return head;
}

}  // namespace

std::string ParseError::ToString() const {
    return std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

NodePtr Parse(std::string_view text, ParseError* error, const ParseLimits& limits) {
    ParseError local;
    ParseError& err = error ? *error : local;
    size_t offset = 0;
    if (Refused(text, limits, offset, err)) return nullptr;
    if (auto root = ParseHalves(text, limits)) return root;
    // Parsed in a copy: the vector scans read whole 16-byte blocks, and the copy ends in NULs that
    // the stream reads as the end of input.
    std::string buffer;
    buffer.reserve(text.size() + kParsePadding);
    buffer.append(text).append(kParsePadding, '\0');
    if (auto root = ParsePadded(buffer.data(), limits, offset, err.message)) return root;
    Locate(text, offset, err);
    return nullptr;
}

NodePtr ParseOwned(std::string text, ParseError* error, const ParseLimits& limits) {
    ParseError local;
    ParseError& err = error ? *error : local;
    size_t offset = 0;
    if (Refused(text, limits, offset, err)) return nullptr;
    if (auto root = ParseHalves(text, limits)) return root;
    text.append(kParsePadding, '\0');
    if (auto root = ParsePadded(text.data(), limits, offset, err.message)) return root;
    // The parse has unescaped strings in the text: a position counted in it could be wrong.
    err.line = err.column = 0;
    return nullptr;
}

bool Check(std::string_view text, ParseError* error, const ParseLimits& limits) {
    ParseError local;
    ParseError& err = error ? *error : local;
    // The scan makes the parser's first check (NUL, UTF-8) too; on a refusal Parse places the fault.
    if (text.size() > limits.maxBytes) return Parse(text, &err, limits) != nullptr;
    std::string padded;
    padded.reserve(text.size() + kParsePadding);
    padded.append(text).append(kParsePadding, '\0');
    if (ScanJson(std::string_view(padded.data(), text.size()), limits.maxDepth)) return true;
    // Refused by the scan, or left to the parser: it decides, and places the fault.
    return Parse(text, &err, limits) != nullptr;
}

NodePtr ParseDeferred(std::string text, std::string_view label, ParseError* error,
                      const ParseLimits& limits) {
    // A deferred element keeps where its text lies in 32 bits.
    if (text.size() < limits.deferFrom || text.size() > UINT32_MAX)
        return ParseOwned(std::move(text), error, limits);
    // The scan makes the parser's first check (NUL, UTF-8) too; ParseOwned places what it refuses.
    if (text.size() > limits.maxBytes) return ParseOwned(std::move(text), error, limits);
    const size_t size = text.size();
    text.append(kParsePadding, '\0');
    std::vector<ElementSpan> elements;
    if (!ScanJson(std::string_view(text.data(), size), limits.maxDepth, &elements) || elements.empty()) {
        // Not an array of elements, or what the scan leaves to the parser: parsed whole, which also
        // says what is wrong.
        text.resize(size);
        return ParseOwned(std::move(text), error, limits);
    }
    return DeferredElements::MakeRoot(std::move(text), elements, std::string(label), limits.maxDepth);
}

}  // namespace engine::json
