// Exceptions raised by the readers of data files, saves and maps. Every one of them is meant to be
// caught by the loader or the session, which turns it into a message; none ends the program.
#pragma once
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

namespace zk {

// A definition file, a saved game or a map does not follow its grammar.
class EReadException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A word could not be converted to the number or value a loader asked for. The message names the word.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file could not be opened, created, read or written.
class EInOutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Marks an error of a game definition file (rules, interface definitions, faces): its message
// names the file and, where there is one, the line. The run routine reports such an error as a
// data error of that file, not as a crash of the program.
class TDataErrorMark {
 public:
  virtual ~TDataErrorMark() = default;
};

class EDataError : public std::runtime_error, public TDataErrorMark {
 public:
  using std::runtime_error::runtime_error;
};

inline bool IsDataError(const std::exception& e) { return dynamic_cast<const TDataErrorMark*>(&e) != nullptr; }

// The message followed by " (at line " and the line number and ")".
std::string AtLineText(const std::string& message, int32_t line);

}  // namespace zk
