// The codes of many records told in few words: runs of codes that go up by one from record to
// record, as a shop numbers what it brings in. An import's history names the codes it added
// this way.
#pragma once

#include <cstdint>
#include <vector>

namespace merlanto {

struct CodeRun {
    std::int64_t first = 0;
    std::int64_t last = 0;  // first when the run holds one code

    bool holds(std::int64_t code) const { return code >= first && code <= last; }
    std::int64_t records() const { return last - first + 1; }
    bool operator==(const CodeRun&) const = default;
};

// The runs of codes of records in file order.
class CodeRuns {
  public:
    void add(std::int64_t code) {
        if (!runs_.empty() && runs_.back().last + 1 == code) {
            runs_.back().last = code;
        } else {
            runs_.push_back({code, code});
        }
    }
    const std::vector<CodeRun>& runs() const { return runs_; }

  private:
    std::vector<CodeRun> runs_;
};

}  // namespace merlanto
