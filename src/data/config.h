#pragma once
// Where the program's files are, and the secrets kept outside the database
// files (database passwords, the SMS gateway's address and key, web links).
#include <map>
#include <optional>
#include <string>

namespace tv::data {

// The program folder: the executable's folder unless --home or TORVAN_HOME names another.
const std::string& ProgramFolder();
void SetProgramFolder(const std::string& dir);
// A file in the program folder.
std::string ProgramFile(const std::string& name);

// Names of the secret settings.
inline constexpr const char* kDatabasePassword = "DATABASE_PASSWORD";
inline constexpr const char* kSecondDatabasePassword = "SECOND_DATABASE_PASSWORD";
// "1": the database files are used from this one desk only, so they may be
// written on a file system whose locks other computers do not see.
inline constexpr const char* kSingleDesk = "SINGLE_DESK";

// Secrets come from the environment (TORVAN_<NAME>) or else from the per-user
// configuration file (mode 0600). They are never logged or shown.
class Secrets {
 public:
  static Secrets& instance();
  // The value, or empty text when not configured.
  std::string get(const std::string& name) const;
  bool has(const std::string& name) const;
  // Sets a value in memory only (tests, set-up).
  void set(const std::string& name, const std::string& value);
  // Sets a value and writes it to the configuration file.
  bool store(const std::string& name, const std::string& value, std::string* error = nullptr);
  // As store, unless the file holds a value of that name already (another
  // program stored one since this one read the file): that one is kept. The
  // value the file holds then; empty when it could not be written.
  std::string storeOnce(const std::string& name, const std::string& value, std::string* error = nullptr);
  // Re-reads the file (TORVAN_CONFIG or $XDG_CONFIG_HOME/torvanlab/config or ~/.config/torvanlab/config).
  void reload();
  // Why the file is there but could not be read at the last reload (its
  // values are then unknown, and store refuses to write it over); empty when
  // it was read or is not there.
  const std::string& problem() const { return problem_; }
  std::string filePath() const;
  // Where a value comes from, for messages: "TORVAN_<NAME>", the file's path,
  // or empty when not configured. Never the value itself.
  std::string origin(const std::string& name) const;
  // Drops every value (tests).
  void clear();

 private:
  Secrets();
  bool write(const std::string& name, const std::string& value, bool keep, std::string* error);
  std::map<std::string, std::string> file_;
  std::map<std::string, std::string> memory_;
  std::string problem_;
};

}  // namespace tv::data
