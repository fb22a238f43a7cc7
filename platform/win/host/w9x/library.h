// Libraries opened at their first use: a program that never plays a sound or reads a picture
// of some kind does not load them (and all they pull in) at its start.
#pragma once

#include <dlfcn.h>

#include <initializer_list>
#include <memory>

namespace w9x {

// Looks the functions of an opened library up by name.
class LibrarySymbols {
 public:
  explicit LibrarySymbols(void *lib) : lib_(lib) {}
  template <class F> void operator()(F &fn, const char *name) {
    fn = reinterpret_cast<F>(::dlsym(lib_, name));
    ok_ &= fn != nullptr;
  }
  bool Ok() const { return ok_; }

 private:
  void *lib_;
  bool ok_ = true;
};

// The first of names that opens, with its functions looked up by bind(api, symbols); nullptr
// when none opens or a function is missing. Meant to be kept in a function's static.
template <class Api, class Bind> const Api *OpenLibrary(std::initializer_list<const char *> names, Bind bind) {
  void *lib = nullptr;
  for (const char *name : names)
    if ((lib = ::dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
  if (!lib) return nullptr;
  auto api = std::make_unique<Api>();
  LibrarySymbols symbols(lib);
  bind(*api, symbols);
  if (!symbols.Ok()) return nullptr;
  return api.release();
}

}  // namespace w9x
