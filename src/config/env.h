#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace brv::config {

// Read access to environment variables. Code that reads the environment
// takes an Env so that tests can hand it a fixed set of variables.
class Env {
public:
  virtual ~Env() = default;
  // The raw bytes of the variable, or none when it is not set.
  virtual std::optional<std::string> raw(std::string_view name) const = 0;
};

// The environment of the running process.
class ProcessEnv final : public Env {
public:
  std::optional<std::string> raw(std::string_view name) const override;
};

// Removes `name` from the environment of the running process, so that
// nothing it reads or starts afterwards sees it.
void remove_process_variable(const std::string& name);

// A fixed set of variables (a test seam, and a way to run with a clean
// environment).
class MapEnv final : public Env {
public:
  MapEnv() = default;
  MapEnv(std::initializer_list<std::pair<const std::string, std::string>> vars) : vars_(vars) {}
  void set(std::string name, std::string value) { vars_[std::move(name)] = std::move(value); }
  void unset(const std::string& name) { vars_.erase(name); }
  std::optional<std::string> raw(std::string_view name) const override;

private:
  std::map<std::string, std::string, std::less<>> vars_;
};

// The value of a variable that exists and holds valid UTF-8 (it may be empty);
// none otherwise. Used for XDG_CONFIG_HOME, APPDATA and HOME.
std::optional<std::string> env_var_unicode(const Env& env, std::string_view name);

// The value of a variable that exists, holds valid UTF-8 and is not empty;
// none otherwise. This is what "set" means for most variables.
std::optional<std::string> env_var_non_empty(const Env& env, std::string_view name);

// The directory for temporary files: TMPDIR when set and not empty (its
// bytes as they are), else /tmp. The one place the program reads it.
std::filesystem::path temp_directory(const Env& env);

}  // namespace brv::config
