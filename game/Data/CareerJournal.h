#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "game/Data/Model.h"

namespace Tamarind::Data {

class Player;

// What happened in a career, one entry per event with its day label, kept in
// the save under "journal" as an array of {"day", "text"}, oldest first and
// bounded so saves stay small. A save without the key has an empty journal;
// readers that do not know the key ignore it.
class CareerJournal {
public:
    static constexpr size_t kLimit = 200;
    static constexpr const char* kKey = "journal";

    explicit CareerJournal(Player& player) : player_(player) {}

    // Appends an entry; past the bound the oldest go.
    void Add(const std::string& dayLabel, const std::string& text);
    // Oldest first.
    std::vector<Model> Entries() const;
    std::vector<Model> NewestFirst() const;
    size_t size() const;

private:
    Player& player_;
};

}  // namespace Tamarind::Data
