#include "engine/json/JsonNode.h"

namespace engine::json {

namespace {
// Below this many members a linear scan beats hashing.
constexpr size_t kIndexThreshold = 16;
const std::string kEmpty;
}  // namespace

NodePtr JsonNode::MakeObject() {
    return std::make_shared<JsonNode>(Key{}, Kind::Object);
}
NodePtr JsonNode::MakeArray() {
    return std::make_shared<JsonNode>(Key{}, Kind::Array);
}

NodePtr JsonNode::MakeLeaf(std::string text) {
    auto node = std::make_shared<JsonNode>(Key{}, Kind::Leaf);
    node->text_ = std::move(text);
    return node;
}

NodePtr JsonNode::MakeAbsent(NodePtr parent, std::string key, bool inArray) {
    auto node = std::make_shared<JsonNode>(Key{}, Kind::Absent);
    node->parent_ = std::move(parent);
    node->parentKey_ = std::move(key);
    node->parentIsArray_ = inArray;
    return node;
}

const std::string& JsonNode::Value() const {
    return kind_ == Kind::Leaf ? text_ : kEmpty;
}

size_t JsonNode::Count() const {
    return (kind_ == Kind::Object || kind_ == Kind::Array) ? members_.size() : 0;
}

long JsonNode::FindMember(std::string_view name) const {
    if (!index_.empty()) {
        auto it = index_.find(std::string(name));
        return it == index_.end() ? -1 : static_cast<long>(it->second);
    }
    for (size_t i = 0; i < members_.size(); ++i)
        if (members_[i].first == name) return static_cast<long>(i);
    return -1;
}

void JsonNode::RebuildIndex() {
    index_.clear();
    if (members_.size() < kIndexThreshold) return;
    for (size_t i = 0; i < members_.size(); ++i) index_.emplace(members_[i].first, i);
}

NodePtr JsonNode::Get(std::string_view name) {
    switch (kind_) {
        case Kind::Object: {
            long at = FindMember(name);
            if (at >= 0) return members_[static_cast<size_t>(at)].second;
            return MakeAbsent(shared_from_this(), std::string(name), false);
        }
        case Kind::Array:
        case Kind::Absent:
            return MakeAbsent(shared_from_this(), std::string(name), kind_ == Kind::Array);
        case Kind::Leaf:
            return nullptr;
    }
    return nullptr;
}

NodePtr JsonNode::At(long long index) {
    switch (kind_) {
        case Kind::Array:
            if (index >= 0 && static_cast<unsigned long long>(index) < members_.size())
                return members_[static_cast<size_t>(index)].second;
            return MakeAbsent(shared_from_this(), std::string(), true);
        case Kind::Object:
            if (index >= 0 && static_cast<unsigned long long>(index) < members_.size())
                return members_[static_cast<size_t>(index)].second;
            return nullptr;
        case Kind::Absent:
            return MakeAbsent(shared_from_this(), std::to_string(index), false);
        case Kind::Leaf:
            return nullptr;
    }
    return nullptr;
}

void JsonNode::Materialize(Kind kind) {
    kind_ = kind;
    NodePtr parent = std::move(parent_);
    parent_.reset();
    if (!parent) return;
    NodePtr self = shared_from_this();
    if (parentIsArray_ || parent->kind_ == Kind::Array)
        parent->Add(self);
    else
        parent->Set(parentKey_, self);
}

void JsonNode::Set(std::string_view name, NodePtr value) {
    if (!value) return;
    switch (kind_) {
        case Kind::Object: {
            long at = FindMember(name);
            if (at >= 0) {
                members_[static_cast<size_t>(at)].second = std::move(value);
            } else {
                members_.emplace_back(std::string(name), std::move(value));
                if (!index_.empty())
                    index_.emplace(members_.back().first, members_.size() - 1);
                else if (members_.size() >= kIndexThreshold)
                    RebuildIndex();
            }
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

void JsonNode::Add(NodePtr value) {
    if (!value) return;
    if (kind_ == Kind::Absent) Materialize(Kind::Array);
    if (kind_ == Kind::Array) {
        members_.emplace_back(std::string(), std::move(value));
    } else if (kind_ == Kind::Object) {
        // An object gains an unnamed member, as the document model allows.
        members_.emplace_back(std::string(), std::move(value));
        RebuildIndex();
    }
}

bool JsonNode::Remove(std::string_view name) {
    if (kind_ != Kind::Object) return false;
    long at = FindMember(name);
    if (at < 0) return false;
    members_.erase(members_.begin() + at);
    RebuildIndex();
    return true;
}

std::vector<NodePtr> JsonNode::Children() const {
    std::vector<NodePtr> out;
    out.reserve(members_.size());
    for (const auto& m : members_) out.push_back(m.second);
    return out;
}

std::vector<std::string> JsonNode::Keys() const {
    std::vector<std::string> out;
    if (kind_ != Kind::Object) return out;
    out.reserve(members_.size());
    for (const auto& m : members_) out.push_back(m.first);
    return out;
}

std::string JsonNode::KeyAt(size_t index) const {
    if (kind_ != Kind::Object || index >= members_.size()) return {};
    return members_[index].first;
}

void AppendQuoted(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 0xF]);
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('"');
}

void JsonNode::AppendTo(std::string& out) const {
    switch (kind_) {
        case Kind::Object: {
            out.push_back('{');
            bool first = true;
            for (const auto& [key, value] : members_) {
                if (!first) out += ", ";
                first = false;
                AppendQuoted(out, key);
                out.push_back(':');
                value->AppendTo(out);
            }
            out.push_back('}');
            return;
        }
        case Kind::Array: {
            out += "[ ";
            bool first = true;
            for (const auto& m : members_) {
                if (!first) out += ", ";
                first = false;
                m.second->AppendTo(out);
            }
            out += " ]";
            return;
        }
        case Kind::Leaf:
            AppendQuoted(out, text_);
            return;
        case Kind::Absent:
            out += "\"\"";
            return;
    }
}

std::string JsonNode::ToString() const {
    std::string out;
    AppendTo(out);
    return out;
}

NodePtr JsonNode::Clone() const {
    switch (kind_) {
        case Kind::Leaf:
            return MakeLeaf(text_);
        case Kind::Absent:
            return MakeLeaf(std::string());
        case Kind::Object:
        case Kind::Array: {
            auto copy = std::make_shared<JsonNode>(Key{}, kind_);
            copy->members_.reserve(members_.size());
            for (const auto& [key, value] : members_) copy->members_.emplace_back(key, value->Clone());
            copy->RebuildIndex();
            return copy;
        }
    }
    return nullptr;
}

}  // namespace engine::json
