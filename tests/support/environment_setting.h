// Sets an environment variable for the length of a test and puts the old setting back.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace merlanto::test {

// Sets a variable (or unsets it, for nullopt) and puts back the old setting when it goes.
class EnvironmentSetting {
  public:
    EnvironmentSetting(std::string name, std::optional<std::string> value)
        : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    ~EnvironmentSetting() {
        if (old_) {
            ::setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace merlanto::test
