// The frame of kernel32's file and path functions, which answer through the last error:
// a body returns ERROR_SUCCESS or the error it failed with, as the registry's functions
// return their result code, and Reported makes that the last error.
#pragma once

#include <exception>

#include "machine/internal.h"

namespace w9x::kernel32 {

// What an exception that leaves a body is reported as: its own Windows code (fallback
// when it carries none)...
struct OwnCode {
  DWORD fallback;
  DWORD operator()(const std::exception &e) const { return detail::CodeOf(e, fallback); }
};
// ...or one code, whatever it carries.
struct FixedCode {
  DWORD code;
  DWORD operator()(const std::exception &) const { return code; }
};

// Runs body (returning DWORD) and sets the last error to its answer, or to onThrow's code
// when an exception leaves it. True when body succeeded.
template <class OnThrow, class F>
bool Reported(OnThrow onThrow, F body) {
  DWORD err;
  try {
    err = body();
  } catch (const std::exception &e) {
    err = onThrow(e);
  }
  detail::SetError(err);
  return err == ERROR_SUCCESS;
}

// Parses a path and finds it on the host: ERROR_SUCCESS, or why it cannot be found
// (nullptr: ERROR_INVALID_PARAMETER). parsed, when given, receives the parsed path.
DWORD Resolve(LPCSTR path, detail::HostPath &h, detail::WinPath *parsed = nullptr);
// Why a path that resolved names nothing: the file is missing, or its folder already.
inline DWORD Missing(const detail::HostPath &h) {
  return h.parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

}  // namespace w9x::kernel32
