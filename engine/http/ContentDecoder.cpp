/*
 * Undoes the content coding of an HTTP body that is wholly in memory. Decode chooses the format
 * from the coding's name, and Inflate runs zlib into a buffer that grows up to `limit`. Failures
 * answer nothing and leave a message in `error`.
 */
#include "engine/http/ContentDecoder.h"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>

namespace engine {

namespace {
// Also lowers the case, so " GZIP " matches "gzip". The characters pass as unsigned because
// tolower is undefined for negative values.
std::string Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}
}  // namespace

std::optional<std::string> ContentDecoder::Decode(std::string_view coding, std::string body, size_t limit,
                                                  std::string& error) {
    const std::string name = Trimmed(coding);
    if (name.empty() || name == "identity") return body;
    // Adding 16 makes zlib expect a gzip wrapper.
    if (name == "gzip" || name == "x-gzip") return Inflate(body, 16 + MAX_WBITS, limit, error);
    if (name == "deflate") {
        // "deflate" means a zlib wrapper, but some servers send the bare stream, which negative
        // window bits select. The first error is kept apart so that `error` stays untouched if the
        // second try works.
        std::string zlibError;
        if (auto out = Inflate(body, MAX_WBITS, limit, zlibError)) return out;
        // Too large a body is not a wrong format, so it is not tried again. The test relies on the
        // wording of Inflate's message; change both together.
        if (zlibError.rfind("Response larger", 0) == 0) {
            error = zlibError;
            return std::nullopt;
        }
        return Inflate(body, -MAX_WBITS, limit, error);
    }
    error = "Unsupported content encoding \"" + std::string(coding) + "\"";
    return std::nullopt;
}

std::optional<std::string> ContentDecoder::Inflate(std::string_view data, int windowBits, size_t limit,
                                                   std::string& error) {
    z_stream z{};
    if (inflateInit2(&z, windowBits) != Z_OK) {
        error = "Cannot start decoding the answer";
        return std::nullopt;
    }
    std::string out;
    // Starts at four times the input but at least 16 KiB, within the limit: 1000 bytes get 16384,
    // 100000 get 400000.
    out.resize(std::min(limit, std::max<size_t>(data.size() * 4, 16 * 1024)));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    size_t produced = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (produced == out.size()) {
            if (out.size() >= limit) {
                // One byte more would tell a body of exactly `limit` from a larger one.
                char probe;
                z.next_out = reinterpret_cast<Bytef*>(&probe);
                z.avail_out = 1;
                rc = inflate(&z, Z_NO_FLUSH);
                // The stream ended without filling the probe, so the body is exactly `limit` bytes
                // long.
                if (rc == Z_STREAM_END && z.avail_out == 1) break;
                inflateEnd(&z);
                error = fmt::format("Response larger than {} bytes once decoded", limit);
                return std::nullopt;
            }
            out.resize(std::min(limit, out.size() * 2));
        }
        z.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        z.avail_out = static_cast<uInt>(out.size() - produced);
        rc = inflate(&z, Z_NO_FLUSH);
        produced = out.size() - z.avail_out;
        // There is room for output here, so no progress with no input left means a cut stream.
        // Without this the loop would never end.
        if (rc == Z_BUF_ERROR && z.avail_in == 0) {
            rc = Z_DATA_ERROR;  // the input ended before the stream did
            z.msg = const_cast<char*>("the answer is cut short");
        }
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            error = fmt::format("Cannot decode the answer: {}", z.msg ? z.msg : "damaged data");
            inflateEnd(&z);
            return std::nullopt;
        }
    }
    inflateEnd(&z);
    out.resize(produced);
    return out;
}

}  // namespace engine
