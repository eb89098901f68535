#pragma once

#include "platform/IUrlOpener.h"
#include "platform/UrlOpener.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvia::test {

// An opener that only remembers the addresses it was given, for tests of what a tap opens.
// Install one for the test's lifetime with FakeUrlOpener::Scope; the record outlives it.
class FakeUrlOpener final : public IUrlOpener {
public:
    using Record = std::vector<std::string>;

    explicit FakeUrlOpener(std::shared_ptr<Record> record, bool accepts = true)
        : _record(std::move(record)), _accepts(accepts) {}

    bool Open(std::string_view url) override {
        _record->emplace_back(url);
        return _accepts;
    }

    // Installs a fake for as long as it lives, and puts the default back afterwards.
    class Scope {
    public:
        explicit Scope(bool accepts = true) : opened(std::make_shared<Record>()) {
            UrlOpener::SetInstance(std::make_unique<FakeUrlOpener>(opened, accepts));
        }
        ~Scope() { UrlOpener::SetInstance(nullptr); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        std::shared_ptr<Record> opened;
    };

private:
    std::shared_ptr<Record> _record;
    bool _accepts;
};

}  // namespace orvia::test
