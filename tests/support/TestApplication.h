#pragma once

#include "engine/runtime/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Node.h"

#include <SDL_pixels.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orvia::test {

// How far two PNGs may differ and still match: a pixel differs when one of its channels is off
// by more than `channel`; the pictures match while at most `fraction` of the pixels differ.
struct PngTolerance {
    int channel = 16;
    double fraction = 0.002;
};

struct PngComparison {
    bool matches = false;
    int width = 0;
    int height = 0;
    double differingFraction = 1.0;
    int maxDifference = 255;
    std::string message;  // why it does not match, for the test's failure output
    explicit operator bool() const { return matches; }
};

// A headless application for tests: the software renderer into an offscreen surface, a
// FakeClock stepped by exactly 1/60 s per frame, and the engine's static state (tweens, scenes,
// screen, frame clock, cameras; input and the event system through the application) fresh when
// it starts and cleared when it goes, so tests do not leak
// into each other. Build the scene under SceneRoot() (or register and load scenes), step frames,
// find nodes by path, capture frames and compare them with reference PNGs. One at a time; main
// thread only.
class TestApplication {
public:
    static constexpr std::chrono::nanoseconds FrameDelta{16'666'667};

    explicit TestApplication(int width = 540, int height = 960);
    // Any options; headless, the fake clock and the fixed delta are forced.
    explicit TestApplication(ApplicationOptions options);
    ~TestApplication();
    TestApplication(const TestApplication&) = delete;
    TestApplication& operator=(const TestApplication&) = delete;

    Application& App() { return *_app; }
    FakeClock& Clock() { return _clock; }
    Node* SceneRoot() const;
    Node* PersistentRoot() const;

    // Runs n frames (stops early if the application quits).
    void StepFrames(int count = 1);
    // Steps frames until the predicate holds (checked before each frame); false if it still
    // does not after maxFrames frames.
    bool RunUntil(const std::function<bool()>& predicate, int maxFrames = 600);

    // A node by its path below the scene root ("Canvas/Popup/Close"), else below the
    // persistent root; nullptr when neither has it.
    Node* Find(std::string_view path) const;
    template <typename T>
    T* Find(std::string_view path) const {
        Node* node = Find(path);
        return node ? node->GetComponent<T>() : nullptr;
    }

    // A pixel of the last drawn frame (screen pixels, top-left origin).
    SDL_Color PixelAt(int x, int y) const;

    // Saves the last drawn frame as PNG (creating the folder).
    bool CaptureFrame(const std::string& path);

    static PngComparison ComparePng(const std::string& actualPath, const std::string& referencePath,
                                    PngTolerance tolerance = {});
    // Where tests write their pictures: <build>/test-output/<name>.
    static std::string OutputPath(const std::string& name);
    // A committed reference picture: tests/data/reference/<name>.
    static std::string ReferencePath(const std::string& name);
    // Captures the frame to OutputPath(name) and compares it with ReferencePath(name). With
    // ORVIA_UPDATE_REFERENCES=1 in the environment a missing or differing reference is
    // (re)written from the capture instead, to be looked at and committed.
    PngComparison CompareWithReference(const std::string& name, PngTolerance tolerance = {});

    static void ResetEngineState();

private:
    FakeClock _clock;
    std::unique_ptr<Application> _app;
};

}  // namespace orvia::test
