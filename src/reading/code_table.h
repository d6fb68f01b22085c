// Values kept by a record's code while a long history is read (a movie's rentals, the time of
// its latest one). The codes of a shop are mostly small numbers: those have a place of their own
// in a table, found at once, each of the history's lines without a search through memory; any
// other code a place in a hash table.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace merlanto {

template <class Value>
class CodeTable {
  public:
    // The code's value, or nothing when it has none.
    const Value* find(std::int64_t code) const {
        if (isSmall(code)) {
            const auto at = static_cast<std::size_t>(code);
            return at < known_.size() && known_[at] ? &small_[at] : nullptr;
        }
        const auto found = others_.find(code);
        return found == others_.end() ? nullptr : &found->second;
    }
    Value* find(std::int64_t code) {
        if (isSmall(code)) {
            const auto at = static_cast<std::size_t>(code);
            return at < known_.size() && known_[at] ? &small_[at] : nullptr;
        }
        const auto found = others_.find(code);
        return found == others_.end() ? nullptr : &found->second;
    }

    // The code's value, made (value-initialised) when it has none.
    Value& of(std::int64_t code) {
        if (!isSmall(code)) return others_[code];
        const auto at = static_cast<std::size_t>(code);
        if (at >= small_.size()) {
            small_.resize(at + 1);
            known_.resize(at + 1, false);
        }
        known_[at] = true;
        return small_[at];
    }

    // action(code, value) for every code that has a value: the small ones in order, then the
    // others in no order.
    template <class Action>
    void forEach(Action&& action) const {
        for (std::size_t at = 0; at < small_.size(); ++at) {
            if (known_[at]) action(static_cast<std::int64_t>(at), small_[at]);
        }
        for (const auto& [code, value] : others_)
            action(code, value);
    }

  private:
    // At most this many places in the table, whatever codes a history holds.
    static constexpr std::int64_t smallCodes = std::int64_t{1} << 16;
    static bool isSmall(std::int64_t code) { return code >= 0 && code < smallCodes; }

    std::vector<Value> small_;
    std::vector<bool> known_;
    std::unordered_map<std::int64_t, Value> others_;
};

}  // namespace merlanto
