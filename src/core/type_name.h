#pragma once
// The plain name of a type ("GameSetting" for game::GameSetting), for log
// lines and object names.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace game {

template <class T>
std::string TypeName() {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeid(T).name();
    if (name.rfind("game::", 0) == 0) name.erase(0, 6);
    return name;
}

}  // namespace game
