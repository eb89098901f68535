#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace orvia {

// The unqualified class name of a type ("AdsProjectSettings" for orvia::AdsProjectSettings), for
// objects and assets named after their class. Computed once per type; any thread.
class TypeName {
public:
    template <typename T>
    static const std::string& Of() {
        static const std::string name = Demangle(typeid(T).name());
        return name;
    }

private:
    static std::string Demangle(const char* mangled) {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                        std::free);
        std::string name = status == 0 && readable ? readable.get() : mangled;
        // Template arguments are part of the name; only the namespaces in front are dropped.
        const std::size_t arguments = name.find('<');
        const std::size_t scope = name.rfind("::", arguments);
        if (scope != std::string::npos) {
            name.erase(0, scope + 2);
        }
        return name;
    }
};

}  // namespace orvia
