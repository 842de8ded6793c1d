#include "engine/json/JsonNode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "engine/json/Document.h"

namespace engine::json {

namespace {
// Below this many members a linear scan beats hashing.
constexpr size_t kIndexThreshold = 16;
const std::string kEmpty;
}  // namespace

// Open addressing over a power-of-two table: each slot holds a name's hash in
// its high half and its first member's position + 1 in its low half (0: free).
// A look-up hashes the name's length and outer bytes and compares a name only
// when the hashes agree.
struct JsonNode::Index {
    std::vector<uint64_t> slots;
    uint32_t mask = 0;

    static uint32_t Hash(std::string_view name) {
        uint64_t head = 0, tail = 0;
        const size_t n = name.size();
        if (n >= 8) {
            std::memcpy(&head, name.data(), 8);
            std::memcpy(&tail, name.data() + n - 8, 8);
        } else if (n > 0) {
            std::memcpy(&head, name.data(), n);
        }
        uint64_t h = (head ^ (tail << 7 | tail >> 57) ^ n) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        return static_cast<uint32_t>(h >> 32);
    }

    // The first member named `name`, or -1.
    long Find(const Member* members, std::string_view name) const {
        const uint32_t hash = Hash(name);
        for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
            const uint64_t slot = slots[i];
            if (slot == 0) return -1;
            if (static_cast<uint32_t>(slot >> 32) != hash) continue;
            const uint32_t at = static_cast<uint32_t>(slot) - 1;
            if (*members[at].key == name) return static_cast<long>(at);
        }
    }

    // Records member `at` unless an earlier member has its name.
    void Insert(const Member* members, uint32_t at) {
        const std::string_view name = *members[at].key;
        const uint32_t hash = Hash(name);
        for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
            const uint64_t slot = slots[i];
            if (slot == 0) {
                slots[i] = uint64_t{hash} << 32 | (at + 1);
                return;
            }
            if (static_cast<uint32_t>(slot >> 32) == hash &&
                *members[static_cast<uint32_t>(slot) - 1].key == name)
                return;
        }
    }

    // At most half full: room for `count` members.
    void Build(const Member* members, uint32_t count) {
        uint32_t size = 32;
        while (size < count * 2) size *= 2;
        slots.assign(size, 0);
        mask = size - 1;
        for (uint32_t i = 0; i < count; ++i) Insert(members, i);
    }
};

struct JsonNode::Placement {
    NodePtr parent;
    std::string key;
    bool inArray;
};

JsonNode::JsonNode(Document* doc, Kind kind)
    : tag_(reinterpret_cast<uintptr_t>(doc) | static_cast<uintptr_t>(kind)) {
    if (kind == Kind::Leaf)
        new (&text_) std::string();
    else
        members_ = {nullptr, 0, 0, nullptr, nullptr};
}

JsonNode::~JsonNode() {
    if (kind() == Kind::Leaf) {
        text_.~basic_string();
        return;
    }
    if (OwnsMembers()) delete[] members_.data;
    delete members_.index;
    delete members_.placement;
}

NodePtr JsonNode::MakeObject() {
    return Document::MakeSolo(Kind::Object);
}
NodePtr JsonNode::MakeArray() {
    return Document::MakeSolo(Kind::Array);
}
NodePtr JsonNode::MakeLeaf(std::string text) {
    return Document::MakeSolo(Kind::Leaf, std::move(text));
}

NodePtr JsonNode::MakeAbsent(NodePtr parent, std::string key, bool inArray) {
    NodePtr node = Document::MakeSolo(Kind::Absent);
    node->members_.placement = new Placement{std::move(parent), std::move(key), inArray};
    return node;
}

NodePtr JsonNode::Share() const {
    return NodePtr(doc()->shared_from_this(), const_cast<JsonNode*>(this));
}

const std::string& JsonNode::Value() const {
    return kind() == Kind::Leaf ? text_ : kEmpty;
}

size_t JsonNode::Count() const {
    if (kind() != Kind::Object && kind() != Kind::Array) return 0;
    Ready();
    return members_.size;
}

size_t JsonNode::UnbuiltElements() const {
    const DeferredElements* deferred = doc()->Deferred();
    return deferred ? deferred->Unbuilt() : 0;
}

size_t JsonNode::HeldTextBytes() const {
    const DeferredElements* deferred = doc()->Deferred();
    return deferred ? deferred->HeldBytes() : 0;
}

void JsonNode::BuildDeferred() const {
    doc()->BuildDeferred(const_cast<JsonNode*>(this));
}

long JsonNode::PositionOf(std::string_view name) const {
    Ready();
    const uint32_t n = members_.size;
    if (n >= kIndexThreshold) {
        // The index is a cache of the members, built on the first look-up.
        Index*& index = const_cast<JsonNode*>(this)->members_.index;
        if (!index) {
            index = new Index;
            index->Build(members_.data, n);
        }
        return index->Find(members_.data, name);
    }
    for (uint32_t i = 0; i < n; ++i)
        if (*members_.data[i].key == name) return static_cast<long>(i);
    return -1;
}

void JsonNode::DropIndex() {
    delete members_.index;
    members_.index = nullptr;
}

void JsonNode::Hold(JsonNode* node) {
    if (node->doc() != doc()) doc()->Adopt(node->doc());
}

void JsonNode::Drop(JsonNode* node) {
    if (node->doc() != doc()) doc()->Release(node->doc());
}

void JsonNode::Append(const std::string* key, JsonNode* node) {
    auto& m = members_;
    if (m.size == m.capacity) {
        const uint32_t capacity = std::max<uint32_t>(4, m.capacity * 2);
        auto* grown = new Member[capacity];
        std::copy(m.data, m.data + m.size, grown);
        if (OwnsMembers()) delete[] m.data;
        m.data = grown;
        m.capacity = capacity;
        SetOwnsMembers();
    }
    m.data[m.size] = {key, node};
    ++m.size;
    if (m.index) {
        if (m.size * 2 > m.index->slots.size())
            m.index->Build(m.data, m.size);
        else
            m.index->Insert(m.data, m.size - 1);
    }
    Hold(node);
}

void JsonNode::Replace(size_t at, JsonNode* node) {
    JsonNode* old = members_.data[at].node;
    members_.data[at].node = node;
    Hold(node);  // before the drop, so a document held by both stays alive
    Drop(old);
}

const JsonNode* JsonNode::FindMember(std::string_view name) const {
    if (kind() != Kind::Object) return nullptr;
    const long at = PositionOf(name);
    return at < 0 ? nullptr : members_.data[at].node;
}

const JsonNode* JsonNode::FindMember(std::string_view name, MemberHint& hint) const {
    // The day's reads come here: a built object passes on one test.
    if ((tag_ & (kKindBits | kDeferredBit)) != static_cast<uintptr_t>(Kind::Object)) {
        if (kind() != Kind::Object) return nullptr;
        BuildDeferred();
    }
    // A name other than "" is held by one member at most (Set replaces), so
    // the member at the noted position that has the name is the one.
    if (hint.object == this && hint.position < members_.size && !name.empty() &&
        *members_.data[hint.position].key == name)
        return members_.data[hint.position].node;
    const long at = PositionOf(name);
    if (at < 0) return nullptr;
    hint = {this, static_cast<uint32_t>(at)};
    return members_.data[at].node;
}

const JsonNode* JsonNode::FindChild(long long index) const {
    static_assert(static_cast<int>(Kind::Object) == 0 && static_cast<int>(Kind::Array) == 1);
    if ((tag_ & (kKindBits | kDeferredBit)) > static_cast<uintptr_t>(Kind::Array)) {
        if (kind() != Kind::Object && kind() != Kind::Array) return nullptr;
        BuildDeferred();
    }
    if (index < 0 || static_cast<unsigned long long>(index) >= members_.size) return nullptr;
    return members_.data[index].node;
}

NodePtr JsonNode::Get(std::string_view name) {
    switch (kind()) {
        case Kind::Object: {
            long at = PositionOf(name);
            if (at >= 0) return members_.data[at].node->Share();
            return MakeAbsent(Share(), std::string(name), false);
        }
        case Kind::Array:
        case Kind::Absent:
            return MakeAbsent(Share(), std::string(name), kind() == Kind::Array);
        case Kind::Leaf:
            return nullptr;
    }
    return nullptr;
}

NodePtr JsonNode::At(long long index) {
    Ready();
    switch (kind()) {
        case Kind::Array:
            if (index >= 0 && static_cast<unsigned long long>(index) < members_.size)
                return members_.data[index].node->Share();
            return MakeAbsent(Share(), std::string(), true);
        case Kind::Object:
            if (index >= 0 && static_cast<unsigned long long>(index) < members_.size)
                return members_.data[index].node->Share();
            return nullptr;
        case Kind::Absent:
            return MakeAbsent(Share(), std::to_string(index), false);
        case Kind::Leaf:
            return nullptr;
    }
    return nullptr;
}

void JsonNode::Materialize(Kind kind) {
    std::unique_ptr<Placement> placement(members_.placement);
    members_.placement = nullptr;
    SetKind(kind);
    if (!placement || !placement->parent) return;
    NodePtr parent = std::move(placement->parent);
    NodePtr self = Share();
    if (placement->inArray || parent->kind() == Kind::Array)
        parent->Add(self);
    else
        parent->Set(placement->key, self);
}

void JsonNode::Set(std::string_view name, NodePtr value) {
    if (!value) return;
    switch (kind()) {
        case Kind::Object: {
            long at = PositionOf(name);
            if (at >= 0)
                Replace(static_cast<size_t>(at), value.get());
            else
                Append(doc()->Intern(name), value.get());
            return;
        }
        case Kind::Array:
            Add(std::move(value));
            return;
        case Kind::Absent:
            Materialize(Kind::Object);
            Set(name, std::move(value));
            return;
        case Kind::Leaf:
            return;
    }
}

void JsonNode::SetLeaf(std::string_view name, std::string_view text, MemberHint& hint) {
    if (FindMember(name, hint)) {
        JsonNode* member = members_.data[hint.position].node;
        if (member->IsLeaf() && doc()->HoldsAlone(member)) {
            member->text_.assign(text.data(), text.size());
            return;
        }
    }
    Set(name, MakeLeaf(std::string(text)));
}

void JsonNode::Add(NodePtr value) {
    if (!value) return;
    if (kind() == Kind::Absent) Materialize(Kind::Array);
    // An object gains an unnamed member, as the document model allows.
    if (kind() == Kind::Array || kind() == Kind::Object) {
        Ready();
        Append(&kEmpty, value.get());
    }
}

bool JsonNode::Remove(std::string_view name) {
    if (kind() != Kind::Object) return false;
    long at = PositionOf(name);
    if (at < 0) return false;
    JsonNode* removed = members_.data[at].node;
    std::copy(members_.data + at + 1, members_.data + members_.size, members_.data + at);
    --members_.size;
    DropIndex();
    Drop(removed);
    return true;
}

std::vector<NodePtr> JsonNode::Children() const {
    std::vector<NodePtr> out;
    if (kind() != Kind::Object && kind() != Kind::Array) return out;
    Ready();
    out.reserve(members_.size);
    for (uint32_t i = 0; i < members_.size; ++i) out.push_back(members_.data[i].node->Share());
    return out;
}

std::vector<std::string> JsonNode::Keys() const {
    std::vector<std::string> out;
    if (kind() != Kind::Object) return out;
    Ready();
    out.reserve(members_.size);
    for (uint32_t i = 0; i < members_.size; ++i) out.push_back(*members_.data[i].key);
    return out;
}

std::string JsonNode::KeyAt(size_t index) const {
    if (kind() != Kind::Object) return {};
    Ready();
    if (index >= members_.size) return {};
    return *members_.data[index].key;
}

namespace {
// The length of the run at the start of `text` that needs no escaping,
// eight bytes at a time: a byte below 0x20, a quote or a backslash ends it.
size_t PlainRun(std::string_view text) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    const char* p = text.data();
    const size_t n = text.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        const uint64_t quote = word ^ (kOnes * '"'), backslash = word ^ (kOnes * '\\');
        const uint64_t hits =
            ((word - kOnes * 0x20) & ~word) | ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash);
        if (hits & kHighs) break;
    }
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c < 0x20 || c == '"' || c == '\\') break;
    }
    return i;
}

// The bytes that cannot stand in a quoted text as they are.
constexpr auto kNeedsEscape = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = true;
    table['"'] = table['\\'] = true;
    return table;
}();
}  // namespace

// Writes straight into the string's buffer: a save is a few hundred short
// texts, and appending each piece checks and grows the string every time.
struct JsonNode::Writer {
    std::string& out;
    size_t at;
    // A whole tree grows the string by half again each time, so few of its
    // pieces need a resize; the caller cuts the string to `at` at the end.
    bool ahead = false;

    // Room for `n` more bytes at `at`.
    [[gnu::always_inline]] char* Room(size_t n) {
        if (out.size() - at < n) Grow(n);
        return out.data() + at;
    }
    void Grow(size_t n) { out.resize(ahead ? std::max(at + n, at + at / 2 + 256) : at + n); }
    // The separators, a byte or two each.
    [[gnu::always_inline]] void Put(std::string_view text) {
        char* d = Room(text.size());
        for (const char c : text) *d++ = c;
        at += text.size();
    }
    // Names and values are mostly a few bytes: a call to memcpy costs more than the copy.
    [[gnu::always_inline]] static void Copy(char* d, const char* s, size_t n) {
        if (n > 16) {
            std::memcpy(d, s, n);
            return;
        }
        for (size_t i = 0; i < n; ++i) d[i] = s[i];
    }
    [[gnu::always_inline]] void Quoted(std::string_view text) {
        char* d = Room(text.size() + 2);
        *d++ = '"';
        // Names and most values are a few plain bytes: one pass copies and checks them.
        size_t plain = 0;
        if (text.size() <= 24) {
            for (; plain < text.size(); ++plain) {
                const auto c = static_cast<unsigned char>(text[plain]);
                if (kNeedsEscape[c]) break;
                d[plain] = static_cast<char>(c);
            }
        }
        at += 1 + plain;
        if (plain == text.size()) {
            out[at++] = '"';
            return;
        }
        QuotedRest(text.substr(plain));
    }
    // The rest of a quoted text from its first byte that may need an escape (or past the short
    // pass): kept out of line, so the short pass inlines into its callers.
    [[gnu::noinline]] void QuotedRest(std::string_view text) {
        static constexpr char kHex[] = "0123456789abcdef";
        while (true) {
            const size_t run = PlainRun(text);
            Copy(out.data() + at, text.data(), run);
            at += run;
            if (run == text.size()) break;
            const auto c = static_cast<unsigned char>(text[run]);
            text.remove_prefix(run + 1);
            // An escape takes up to six bytes where the text had one.
            char* d = Room(text.size() + 7);
            *d++ = '\\';
            switch (c) {
                case '"':
                case '\\':
                    *d++ = static_cast<char>(c);
                    break;
                case '\b':
                    *d++ = 'b';
                    break;
                case '\f':
                    *d++ = 'f';
                    break;
                case '\n':
                    *d++ = 'n';
                    break;
                case '\r':
                    *d++ = 'r';
                    break;
                case '\t':
                    *d++ = 't';
                    break;
                default:
                    *d++ = 'u';
                    *d++ = '0';
                    *d++ = '0';
                    *d++ = kHex[c >> 4];
                    *d++ = kHex[c & 0xF];
            }
            at = static_cast<size_t>(d - out.data());
        }
        out[at++] = '"';
    }
};

void AppendQuoted(std::string& out, std::string_view text) {
    JsonNode::Writer writer{out, out.size()};
    writer.Quoted(text);
    out.resize(writer.at);
}

void JsonNode::WriteTo(Writer& out) const {
    Ready();
    switch (kind()) {
        case Kind::Object: {
            out.Put("{");
            for (uint32_t i = 0; i < members_.size; ++i) {
                if (i) out.Put(", ");
                out.Quoted(*members_.data[i].key);
                out.Put(":");
                members_.data[i].node->WriteTo(out);
            }
            out.Put("}");
            return;
        }
        case Kind::Array: {
            out.Put("[ ");
            for (uint32_t i = 0; i < members_.size; ++i) {
                if (i) out.Put(", ");
                members_.data[i].node->WriteTo(out);
            }
            out.Put(" ]");
            return;
        }
        case Kind::Leaf:
            out.Quoted(text_);
            return;
        case Kind::Absent:
            out.Put("\"\"");
            return;
    }
}

void JsonNode::AppendTo(std::string& out) const {
    Writer writer{out, out.size(), true};
    WriteTo(writer);
    out.resize(writer.at);
}

std::string JsonNode::ToString() const {
    std::string out;
    AppendTo(out);
    return out;
}

JsonNode* JsonNode::CopyInto(Document& doc) const {
    if (kind() == Kind::Leaf || kind() == Kind::Absent) return doc.NewLeaf(Value());
    Ready();
    JsonNode* copy = doc.NewNode(kind());
    const uint32_t n = members_.size;
    if (n == 0) return copy;
    Member* members = doc.NewMembers(n);
    for (uint32_t i = 0; i < n; ++i)
        members[i] = {kind() == Kind::Object ? doc.Intern(*members_.data[i].key) : &kEmpty,
                      members_.data[i].node->CopyInto(doc)};
    copy->members_.data = members;
    copy->members_.size = copy->members_.capacity = n;
    return copy;
}

NodePtr JsonNode::Clone() const {
    if (kind() == Kind::Leaf || kind() == Kind::Absent) return MakeLeaf(Value());
    auto doc = std::make_shared<Document>();
    JsonNode* copy = CopyInto(*doc);
    return NodePtr(std::move(doc), copy);
}

}  // namespace engine::json
