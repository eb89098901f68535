#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/io/Resources.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orvia {

class Node;
class Text;
class VideoDecoder;
class VideoGraphic;

// What a shown ad tells its network. Called on the main thread; any of them may be empty.
struct HouseAdCallbacks {
    // Rewarded videos: the video played to its end.
    std::function<void()> Rewarded;
    // Rewarded videos: the video could not play (the layer closes next), and why.
    std::function<void(const std::string& reason)> Failed;
    // The layer is gone (closed by the player, or by Dismiss).
    std::function<void()> Closed;
    // A tap on the creative: the page to open.
    std::function<void(const std::string& url)> Clicked;
};

// The full-screen layer a house ad is shown on: a root canvas above everything else (popups
// and transitions included) whose backdrop takes every touch, with the creative fitted in the
// middle. An interstitial shows a picture and its close button once its delay has passed; a
// rewarded video plays with its sound, shows the seconds left ("Countdown", which takes the place
// of "Loading" once the video plays) and a close button that, pressed before the end, asks once
// whether to give up the reward (closed while the video still loads, it goes at once). A tap on the creative reports its
// click address; the back key acts like the close button and never reaches the game while the
// layer is up. The layer lives under the persistent root and destroys itself when it closes.
// Time comes from the frame clock, so a paused game pauses the video too. Main thread only.
class HouseAdView final : public Component {
public:
    enum class Kind { Interstitial, Rewarded };

    static constexpr std::string_view NodeName = "HouseAd";
    static constexpr int SortingOrder = 30000;
    static constexpr std::string_view CloseEarlyQuestion = "Close the video? You will not get the hint.";
    // A video that has not started playing this long after it was shown is given up.
    static constexpr double StartTimeout = 5.0;

    // Shows a picture; `closeDelay` seconds pass before it can be closed.
    static HouseAdView* ShowPicture(SurfacePtr picture, std::string clickUrl, double closeDelay,
                                    HouseAdCallbacks callbacks);
    // Shows a video from a decoder that is opening or ready.
    static HouseAdView* ShowVideo(std::unique_ptr<VideoDecoder> video, std::string clickUrl, HouseAdCallbacks callbacks);
    // The layer on screen, or null.
    static HouseAdView* Current();

    Kind GetKind() const { return _kind; }
    // Seconds the ad has been playing (a video counts from its first picture).
    double Elapsed() const { return _elapsed; }
    bool CanClose() const;
    bool IsAskingToClose() const;
    bool IsRewardEarned() const { return _isRewardEarned; }
    // Whether a video's decoder is still opening it (false for a picture).
    bool IsVideoOpening() const;

    // The close button: closes at once when the ad may close (an interstitial after its delay, a
    // video after its end); a video still playing asks first, and a second press closes it.
    void PressClose();
    // Closes without asking (the network shutting down, a video that cannot play).
    void Dismiss();

    void Update() override;
    void OnDestroy() override;

private:
    void Build();
    void BuildConfirm();
    void Tick(double delta);
    void StartSound();
    void Close();
    void OpenCreative();

    Kind _kind = Kind::Interstitial;
    SurfacePtr _picture;
    std::unique_ptr<VideoDecoder> _video;
    std::string _clickUrl;
    double _closeDelay = 0.0;
    HouseAdCallbacks _callbacks;

    double _elapsed = 0.0;
    double _waited = 0.0;
    bool _isPlaying = false;
    bool _isRewardEarned = false;
    bool _isClosed = false;
    int _soundChannel = -1;

    Node* _closeButton = nullptr;
    Text* _closeCountdown = nullptr;
    Text* _countdown = nullptr;
    Node* _countdownPill = nullptr;
    Node* _loadingPill = nullptr;
    Node* _confirm = nullptr;
    Node* _safeArea = nullptr;
    VideoGraphic* _videoGraphic = nullptr;
    ScopedSubscription<> _backKey;
};

}  // namespace orvia
